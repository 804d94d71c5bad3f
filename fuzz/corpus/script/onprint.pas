procedure DBCepOnPrint;
begin
  if (Dupl['CIDADE']='') and (Dupl['CEP']='') then
    begin
      DBCep.Visible := True;
      DBCep_Fat.Visible := False;
    end
  else
    begin
      DBCep.Visible := False;
      DBCep_Fat.Top := 77.788;
      DBCep_Fat.Visible := True;
    end;
end;
