procedure Variable1OnCalc(var Value: Variant);
var s: String;
begin
  s := 'ab';
  while True do s := s + s;
  repeat until False;
end;
