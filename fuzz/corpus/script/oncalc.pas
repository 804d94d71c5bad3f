procedure Conta1OnCalc(var Value: Variant);
begin
   if (DBConsulta['CONTA'] = '') or (DBConsulta['CONTA'] = '0') then
      Value := '000 - nic'
   else
      Value := DBConsulta['CONTA'] + ' - ' + DBConsulta['NAZEV'];
end;
