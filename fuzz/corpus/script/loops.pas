procedure L1OnGetText(var Text: String);
var
  i, n: Integer;
  s: String;
  r: Double;
const
  Limit = 10;
begin
  s := '';
  for i := 1 to Length(Text) do
    if Copy(Text, i, 1) <> ' ' then s := s + UpperCase(Copy(Text, i, 1));
  n := 0;
  while n < Limit do begin Inc(n, 3); if n mod 2 = 0 then Continue; end;
  repeat Dec(n) until n <= 0;
  case Pos('A', s) of
    0: Text := s;
    1..3: Text := IntToStr(n) + FormatFloat('#,0.00', 1234.5 / 3);
  else
    Text := FormatDateTime('dd.mm.yyyy', Now) + DateToStr(Date) + Trim(s);
  end;
  r := StrToFloat('1,5') * StrToInt('4') - Round(2.5) + Trunc(-1.5);
  Text := Text + FloatToStr(r) + LowerCase('ŽÁ') + Chr(65) + IntToStr(Ord('x'));
  if not (r > 0) or (Text = '') and True then Exit;
end;
