#!/usr/bin/env python3
"""Writes the demo report templates of examples/RB/, one per form of the
payroll system, under the names the print run looks them up by.

    python3 examples/make_templates.py        # rewrites examples/RB/*.RTM

The .RTM files are committed; edit the descriptions here and run this again
rather than editing the files by hand."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rtmgen import GREY, LIGHT, Report  # noqa: E402

W = 190.0  # printable width of A4 with 10 mm margins
DATE = 'dd.mm.yyyy'
KC = '#,0'
KC2 = '#,0.00'


def page_footer(r, text):
    f = r.band('TppFooterBand', 6)
    f.hline(0, 0.5, W, weight=0.5)
    f.label(0, 1.5, 120, 3.5, text, size=6, italic=True)
    f.sysvar(120, 1.5, W - 120, 3.5, 'vtPageSetDesc', size=6, align='R')
    return f


def signature(b, x, y, w, text):
    b.hline(x, y, w, style='psDot')
    b.label(x, y + 1, w, 3.5, text, size=7, align='C')


def table_rows(b, y, rows, cols, row_h=6.0, size=8, blank_zero=True):
    """Numbered lines of a form: rows are (number, text, field or fields);
    cols give the x of the text column and (x, width, format) per amount."""
    for no, text, names in rows:
        b.box(0, y, W, row_h)
        b.label(0.5, y + (row_h - 3.8) / 2, 7, 3.8, no, size=size, bold=True, align='C')
        b.vline(8, y, row_h)
        b.label(9.5, y + (row_h - 3.8) / 2, cols[0][0] - 11, 3.8, text, size=size)
        if isinstance(names, str):
            names = [names]
        for (x, w, fmt), name in zip(cols, names):
            b.vline(x, y, row_h)
            if name:
                b.amount(x + 1, y + (row_h - 4.2) / 2, w - 2.5, 4.2, name, fmt, size=size + 1,
                         blank_zero=blank_zero)
        y += row_h
    return y


# ---------------------------------------------------------------------------
# M0W  Potvrzení o zdanitelných příjmech ze závislé činnosti (M_PRIJMYI)

def certificate_of_income():
    r = Report('Potvrzení o zdanitelných příjmech ze závislé činnosti')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, W, 7, 'POTVRZENÍ', size=15, bold=True, align='C')
    b.label(0, 7, W, 4.5, 'o zdanitelných příjmech ze závislé činnosti, o sražených zálohách '
            'na daň a daňovém zvýhodnění', size=9, align='C')
    b.label(40, 12.5, 64, 5, 'za zdaňovací období', size=10, align='R')
    b.field(106, 12.5, 30, 5, 'Rok', size=10, bold=True)

    b.heading(0, 20, 95, 5, 'Plátce daně (zaměstnavatel)')
    b.box(0, 25, 95, 30)
    for i in range(5):
        b.field(2, 26 + i * 4.2, 91, 4.2, 'Adresa%d' % (i + 1), size=9, bold=(i == 0))
    b.label(2, 48.8, 20, 4, 'DIČ: CZ', size=8, bold=True)
    b.char_boxes(22, 48, ['IDentp%d' % i for i in range(1, 11)], cw=5, h=5.5, size=9)

    b.heading(95, 20, 95, 5, 'Poplatník (zaměstnanec)')
    b.cell(95, 25, 95, 9, 'Příjmení a jméno, titul', 'JmenoPrij', bold=True)
    b.cell(95, 34, 50, 9, 'Rodné číslo', 'IC1Osoby')
    b.cell(145, 34, 45, 9, 'Osobní číslo', 'Osoba')
    b.cell(95, 43, 70, 12, 'Adresa bydliště', 'AdresaTP')
    b.cell(165, 43, 25, 12, 'PSČ', 'PSC')
    b.cell(0, 55, 95, 9, 'Příjmy zúčtovány v měsících', 'ZuctVMes')
    b.cell(95, 55, 32, 9, 'Výplatní místo', 'VypM')
    b.cell(127, 55, 32, 9, 'Středisko', 'ZavStr')
    b.cell(159, 55, 31, 9, 'Výkon', 'Vykon')

    b.heading(0, 67, W, 5, 'Údaje o příjmech, pojistném, zálohách a daňovém zvýhodnění')
    b.box(0, 72, W, 7, fill=LIGHT)
    b.label(0.5, 73.6, 7, 3.5, 'Ř.', size=7, bold=True, align='C')
    b.label(9.5, 73.6, 110, 3.5, 'Ukazatel', size=7, bold=True)
    b.label(131, 72.4, 28, 6, 'za zdaňovací období Kč', size=7, bold=True, align='C', wrap=True)
    b.label(161, 72.4, 28, 6, 'z toho zúčtováno do 31. ledna Kč', size=7, bold=True,
            align='C', wrap=True)
    cols = [(130, 30, KC), (160, 30, KC)]
    y = table_rows(b, 79, [
        ('1', 'Úhrn zúčtovaných příjmů ze závislé činnosti', ['Prijmy', 'Prijmy0131']),
        ('2', 'Úhrn pojistného na sociální zabezpečení a zdravotní pojištění',
         ['Pojistne', 'Pojist0131']),
        ('3', 'Úhrn sražených záloh na daň', ['ZalDan', 'ZalDan0131']),
        ('4', 'Úhrn měsíčních slev na dani na vyživované dítě', ['RSlevaDaD', None]),
        ('5', 'Úhrn vyplacených měsíčních daňových bonusů', ['RDanBonusD', None]),
        ('6', 'Dodatečně zúčtované příjmy (doplatky)', ['PrijmyDopl', None]),
        ('7', 'Pojistné z dodatečně zúčtovaných příjmů', ['PojistDopl', None]),
        ('8', 'Zálohy na daň sražené z doplatků', ['ZalDopl', None]),
    ], cols)

    y += 3
    b.heading(0, y, W, 5, 'Vyživované děti, na které bylo uplatněno daňové zvýhodnění')
    y += 5
    b.box(0, y, W, 5, fill=LIGHT)
    for x, w, t in ((0, 80, 'Jméno a příjmení'), (80, 40, 'Rodné číslo'),
                    (120, 70, 'Měsíce uplatnění')):
        b.label(x + 1.5, y + 0.8, w - 3, 3.5, t, size=7, bold=True)
    y += 5
    for i in range(1, 6):
        b.box(0, y, W, 5)
        b.vline(80, y, 5)
        b.vline(120, y, 5)
        b.field(1.5, y + 0.5, 77, 4.2, 'JmenoD%d' % i, size=8)
        b.field(81.5, y + 0.5, 37, 4.2, 'ICDeti%d' % i, size=8)
        b.field(121.5, y + 0.5, 67, 4.2, 'DatD%d' % i, size=8)
        y += 5

    y += 3
    b.heading(0, y, 95, 5, 'Držitel průkazu ZTP/P')
    b.heading(95, y, 95, 5, 'Soustavná příprava na budoucí povolání')
    y += 5
    for i in range(1, 4):
        b.box(0, y, 95, 5)
        b.vline(60, y, 5)
        b.field(1.5, y + 0.5, 57, 4.2, 'StupenZTP%d' % i, size=8)
        b.field(61.5, y + 0.5, 32, 4.2, 'DatZTP%d' % i, size=8)
        if i <= 2:
            b.box(95, y, 95, 5)
            b.vline(155, y, 5)
            b.field(96.5, y + 0.5, 57, 4.2, 'Skola%d' % i, size=8)
            b.field(156.5, y + 0.5, 32, 4.2, 'DatSkola%d' % i, size=8)
        y += 5

    y += 3
    b.heading(0, y, W, 5, 'Úroky z úvěru na bytové potřeby a další odpočty')
    y += 5
    b.cell(0, y, 50, 9, 'Zaplacené úroky Kč', 'VyseUroku', KC, 'R')
    b.cell(50, y, 70, 9, 'Předpokládané úroky', 'PredpUroky')
    b.cell(120, y, 70, 9, 'Úroky za měsíce', 'DatUrok')
    y += 9
    b.cell(0, y, W, 9, 'Nezdanitelné části základu daně uplatněné u plátce', 'Odpocet')
    y += 12

    b.heading(0, y, W, 5, 'Roční zúčtování záloh a daňového zvýhodnění provedené plátcem daně')
    y += 5
    b.cell(0, y, 50, 9, 'Přeplatek z ročního zúčtování Kč', 'RZVysl', KC, 'R')
    b.cell(50, y, 30, 9, 'vrácen dne', 'RZDne', DATE)
    b.cell(80, y, 50, 9, 'Doplatek na daňovém bonusu Kč', 'BonVysl', KC, 'R')
    b.cell(130, y, 30, 9, 'vyplacen dne', 'BonDne', DATE)
    b.cell(160, y, 30, 9, 'Sleva na dani Kč', 'SlevaVysl', KC, 'R')
    y += 9
    b.cell(0, y, 50, 9, 'Výsledek dodatečného zúčtování Kč', 'DoplVysl', KC, 'R')
    b.cell(50, y, 30, 9, 'dne', 'DoplDne', DATE)
    y += 16

    b.label(0, y, 22, 4, 'Vyhotovil:', size=8)
    b.field(22, y, 70, 4, 'Vyhotovil', size=9)
    b.label(0, y + 5, 22, 4, 'Telefon:', size=8)
    b.field(22, y + 5, 70, 4, 'Telefon', size=9)
    b.label(0, y + 10, 22, 4, 'Dne:', size=8)
    b.sysvar(22, y + 10, 40, 4, 'vtDate', DATE, size=9)
    signature(b, 115, y + 14, 75, 'podpis a razítko plátce daně')
    return r


# ---------------------------------------------------------------------------
# A3VW  Roční zúčtování záloh a daňového zvýhodnění (M_SOUBDANI)

def annual_settlement():
    r = Report('Roční zúčtování záloh a daňového zvýhodnění')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, W, 7, 'VÝPOČET DANĚ A DAŇOVÉHO ZVÝHODNĚNÍ', size=14, bold=True, align='C')
    b.label(0, 7, W, 4.5, 'z ročního zúčtování záloh a daňového zvýhodnění na dani '
            'z příjmů fyzických osob ze závislé činnosti', size=9, align='C')
    b.label(40, 12.5, 64, 5, 'za zdaňovací období', size=10, align='R')
    b.field(106, 12.5, 30, 5, 'Rok', size=10, bold=True)

    b.heading(0, 20, 95, 5, 'Plátce daně (zaměstnavatel)')
    b.cell(0, 25, 95, 9, 'Název', 'NazevPodniku', bold=True)
    b.cell(0, 34, 45, 9, 'IČ', 'ICO')
    b.cell(45, 34, 50, 9, 'Zkrácený název', 'Nazev')
    b.heading(95, 20, 95, 5, 'Poplatník (zaměstnanec)')
    b.cell(95, 25, 95, 9, 'Příjmení a jméno, titul', 'JmenoPrij', bold=True)
    b.cell(95, 34, 35, 9, 'Rodné číslo', 'IC1Osoby')
    b.cell(130, 34, 30, 9, 'Osobní číslo', 'Osoba')
    b.cell(160, 34, 30, 9, 'Datum nástupu', 'Nastup', DATE)
    b.cell(0, 43, 100, 9, 'Adresa bydliště', 'AdresaTP')
    b.cell(100, 43, 20, 9, 'PSČ', 'PSC')
    b.cell(120, 43, 25, 9, 'Výplatní místo', 'VyplMisto')
    b.cell(145, 43, 22, 9, 'Středisko', 'ZavStr')
    b.cell(167, 43, 23, 9, 'Výkon', 'Vykon')

    b.box(0, 55, W, 6, fill=LIGHT)
    b.label(0.5, 56.2, 7, 3.5, 'Ř.', size=7, bold=True, align='C')
    b.label(9.5, 56.2, 120, 3.5, 'Ukazatel', size=7, bold=True)
    b.label(151, 56.2, 38, 3.5, 'Kč', size=7, bold=True, align='C')
    cols = [(150, 40, KC)]
    y = table_rows(b, 61, [
        ('1', 'Úhrn zdanitelných příjmů ze závislé činnosti', 'UhrnPrij'),
        ('2', 'Pojistné placené zaměstnavatelem (§ 6 odst. 13)', 'UhrnPoj'),
        ('3', 'Základ daně (ř. 1 + ř. 2)', 'DZD'),
    ], cols, row_h=5.6)
    b.heading(0, y, W, 4.6, 'Nezdanitelné části základu daně a odpočty', size=7)
    y = table_rows(b, y + 4.6, [
        ('4', 'na poplatníka', 'NC_Zaklad'),
        ('5', 'na manželku (manžela) bez vlastních příjmů', 'NC_Manzel'),
        ('6', 'na částečnou invaliditu', 'NC_CI'),
        ('7', 'na plnou invaliditu', 'NC_PI'),
        ('8', 'na invaliditu souhrnně', 'NC_CiPi'),
        ('9', 'držitel průkazu ZTP/P', 'NC_ZTP'),
        ('10', 'soustavná příprava na budoucí povolání', 'NC_Zak'),
        ('11', 'hodnota bezúplatných plnění (dary)', 'NC_Dar'),
        ('12', 'úroky z úvěru na bytové potřeby', 'NC_Urok'),
        ('13', 'příspěvky na penzijní připojištění', 'NC_PP'),
        ('14', 'pojistné na soukromé životní pojištění', 'NC_ZP'),
        ('15', 'členské příspěvky odborové organizaci', 'NC_OH'),
        ('16', 'úhrada zkoušek ověřujících výsledky dalšího vzdělávání', 'NC_Zkousky'),
        ('17', 'Nezdanitelné části základu daně celkem', 'NC_Celkem'),
    ], cols, row_h=5.6)
    b.heading(0, y, W, 4.6, 'Výpočet daně a daňového zvýhodnění', size=7)
    y = table_rows(b, y + 4.6, [
        ('18', 'Základ daně snížený o nezdanitelné části, zaokrouhlený', 'ZDBezNC'),
        ('19', 'Daň podle § 16', 'VypDan'),
        ('20', 'Daň po slevách', 'DanPoSleve'),
        ('21', 'Daňové zvýhodnění na vyživované děti', 'DanZvDeti'),
        ('22', 'Sleva na dani na vyživované děti', 'DanZvDetiS'),
        ('23', 'Daňový bonus', 'DanZvDetiB'),
        ('24', 'Úhrn sražených záloh na daň', 'ZalDan'),
        ('25', 'Rozdíl ze zúčtování záloh (přeplatek +, nedoplatek −)', 'RozDanSlev'),
        ('26', 'Úhrn vyplacených měsíčních daňových bonusů', 'ZalBon'),
        ('27', 'Rozdíl na daňovém bonusu', 'RozDanBon'),
        ('28', 'Doplatek na daňovém bonusu', 'Doplatek'),
        ('29', 'Přeplatek nevrácený poplatníkovi', 'PreplNe_C'),
        ('30', 'Vyplaceno poplatníkovi celkem', 'Vyplaceno'),
    ], cols, row_h=5.6)
    y += 8
    b.label(0, y, 20, 4, 'Vypracoval:', size=8)
    b.hline(20, y + 4, 60, style='psDot')
    b.label(0, y + 6, 20, 4, 'Dne:', size=8)
    b.sysvar(20, y + 6, 40, 4, 'vtDate', DATE, size=9)
    signature(b, 115, y + 12, 75, 'podpis a razítko plátce daně')
    return r


# ---------------------------------------------------------------------------
# S69W1  Přehled souhrnných údajů (M_SU1): one line per taxpayer

def summary_overview():
    r = Report('Přehled souhrnných údajů', two_pass=True)
    h = r.band('TppHeaderBand', 38)
    h.label(0, 0, W, 6, 'PŘEHLED SOUHRNNÝCH ÚDAJŮ', size=13, bold=True, align='C')
    h.label(0, 6, W, 4.5, 'o příjmech ze závislé činnosti a o sražené dani za zdaňovací období',
            size=9, align='C')
    h.field(0, 10.5, W, 4.5, 'Rok', size=9, bold=True, align='C')
    h.cell(0, 16, 95, 9, 'Plátce daně', 'Adresa1', bold=True)
    h.box(95, 16, 65, 9)
    h.label(96, 16.6, 60, 3, 'DIČ plátce daně', size=6)
    h.label(96, 19.8, 8, 4, 'CZ', size=9, bold=True)
    h.char_boxes(104, 19.2, ['IDentp%d' % i for i in range(1, 11)], cw=5, h=5, size=8)
    h.cell(160, 16, 30, 9, 'Finančnímu úřadu v', 'FinUraduV')
    y = 27
    h.box(0, y, W, 10, fill=LIGHT)
    for x, w, t, a in ((0, 9, 'Poř. č.', 'C'), (9, 58, 'Příjmení a jméno / adresa', 'L'),
                       (67, 24, 'Rodné číslo / DIČ', 'L'), (91, 17, 'Datum narození', 'C'),
                       (108, 14, 'Měsíce', 'C'), (122, 18, 'Úhrn příjmů Kč', 'R'),
                       (140, 16, 'Pojistné Kč', 'R'), (156, 18, 'Základ daně Kč', 'R'),
                       (174, 16, 'Sražená daň Kč', 'R')):
        h.label(x + 0.8, y + 1, w - 1.6, 8, t, size=7, bold=True, align=a, wrap=True)
        if x:
            h.vline(x, y, 10)

    d = r.band('TppDetailBand', 9)
    d.hline(0, 8.6, W, weight=0.25)
    d.field(0.5, 0.6, 8, 4, 'PorCislo', size=8, align='C')
    d.field(10, 0.6, 30, 4, 'Prijmeni', size=8, bold=True)
    d.field(40, 0.6, 27, 4, 'Jmeno', size=8)
    d.field(10, 4.5, 30, 3.8, 'Ulice', size=7)
    d.field(40, 4.5, 10, 3.8, 'CisloDomu', size=7)
    d.field(50, 4.5, 8, 3.8, 'PSC', size=7)
    d.field(58, 4.5, 32, 3.8, 'Obec', size=7)
    d.field(68, 0.6, 23, 4, 'IC1Osoby', size=8)
    d.field(91, 0.6, 17, 4, 'Narozen', DATE, size=8, align='C')
    d.field(108, 0.6, 14, 4, 'MesicOdDo', size=7, align='C')
    d.amount(122, 0.6, 17.5, 4, 'UhrnPrij', size=8)
    d.amount(140, 0.6, 15.5, 4, 'UhrnPoj', size=8)
    d.amount(156, 0.6, 17.5, 4, 'UhrnZD', size=8)
    d.amount(174, 0.6, 15.5, 4, 'UhrnDane', size=8, bold=True)

    s = r.band('TppSummaryBand', 30)
    s.box(0, 1, W, 7, fill=GREY)
    s.label(2, 2.5, 60, 4, 'Celkem za plátce daně', size=8, bold=True)
    s.label(66, 2.5, 30, 4, 'počet poplatníků:', size=7, align='R')
    s.calc(96, 2.5, 10, 4, 'PorCislo', '0', size=8, count=True)
    s.calc(114, 2.5, 25.5, 4, 'UhrnPrij', KC, size=8)
    s.calc(140, 2.5, 15.5, 4, 'UhrnPoj', KC, size=8)
    s.calc(156, 2.5, 17.5, 4, 'UhrnZD', KC, size=8)
    s.calc(174, 2.5, 15.5, 4, 'UhrnDane', KC, size=8)
    s.label(0, 12, 30, 4, 'Vypracoval:', size=8)
    s.hline(30, 16, 60, style='psDot')
    signature(s, 115, 24, 75, 'podpis a razítko plátce daně')
    page_footer(r, 'Přehled souhrnných údajů')
    return r


# ---------------------------------------------------------------------------
# C1W  Výplatní páska (M_VP): one record per wage item, a payslip per person

PAY_COLS = ((0, 12, 'DM', 'C'), (12, 76, 'Mzdová složka', 'L'), (88, 16, 'Dny', 'R'),
            (104, 18, 'Hodiny', 'R'), (122, 20, 'Množství', 'R'), (142, 22, 'Sazba', 'R'),
            (164, 26, 'Částka Kč', 'R'))


def payslip():
    r = Report('Výplatní pásky', margins=(10, 8, 10, 8), two_pass=True)
    r.band('TppDetailBand', 4.6)
    d = r.bands[-1]
    d.field(0, 0.3, 11, 4, 'DM', size=8, align='C', blank_zero=True)
    d.field(13.5, 0.3, 74, 4, 'NazevDM', size=8)
    d.amount(88, 0.3, 15, 4, 'DnyPlPr', '#,0.##', size=8, blank_zero=True)
    d.amount(104, 0.3, 17, 4, 'Hodiny', '#,0.00', size=8, blank_zero=True)
    d.amount(122, 0.3, 19, 4, 'Mnozstvi', '#,0.###', size=8, blank_zero=True)
    d.amount(142, 0.3, 21, 4, 'Sazba', KC2, size=8, blank_zero=True)
    d.amount(164, 0.3, 25, 4, 'Castka', KC2, size=8)
    page_footer(r, 'Výplatní pásky')

    g = r.group('OsobaCela', 35, 36, keep_together=True)
    h = g.header
    h.box(0, 0.5, W, 7, fill=GREY)
    h.label(2, 1.5, 60, 5.5, 'VÝPLATNÍ PÁSKA', size=12, bold=True)
    h.label(55, 2.3, 20, 4, 'za měsíc', size=8, align='R')
    h.field(76, 2, 20, 4.5, 'NazevMes', size=9, bold=True)
    h.field(96, 2, 12, 4.5, 'Rok', size=9, bold=True)
    h.field(114, 2, 74, 4.5, 'NazevPod', size=9, bold=True, align='R')
    h.cell(0, 9, 24, 9, 'Osobní číslo', 'OsobaCela', bold=True)
    h.cell(24, 9, 46, 9, 'Příjmení', 'Prijmeni', bold=True)
    h.cell(70, 9, 32, 9, 'Jméno', 'Jmeno', bold=True)
    h.cell(102, 9, 18, 9, 'Titul', 'TitulPred')
    h.cell(120, 9, 35, 9, 'Středisko', 'NazevStr')
    h.cell(155, 9, 35, 9, 'Zdravotní pojišťovna', 'ZkrNazevZP')
    h.cell(0, 18, 24, 9, 'Výplatní místo', 'VyplMisto')
    h.cell(24, 18, 26, 9, 'Datum narození', 'Narozen', DATE)
    h.cell(50, 18, 52, 9, 'Bydliště', 'Obec')
    h.cell(102, 18, 53, 9, 'Výkon', 'NazevVykon')
    h.cell(155, 18, 35, 9, 'Průměr pro náhrady Kč', 'DenPrNahr', KC2, 'R')
    h.box(0, 29, W, 5, fill=LIGHT)
    for x, w, t, a in PAY_COLS:
        h.label(x + 1, 29.7, w - 2, 3.6, t, size=7, bold=True, align=a)
    h.hline(0, 34.4, W, weight=0.5)

    f = g.footer
    f.hline(0, 0.5, W, weight=0.5)
    f.cell(0, 1.5, 47.5, 9, 'Hrubá mzda Kč', 'HrubaMzda', KC2, 'R', bold=True)
    f.cell(47.5, 1.5, 47.5, 9, 'Hrubá mzda od počátku roku Kč', 'HrubaMzdaR', KC2, 'R')
    f.cell(95, 1.5, 47.5, 9, 'Vyměř. základ pro nemocenské Kč', 'DenPrND', KC2, 'R')
    f.box(142.5, 1.5, 47.5, 9, fill=GREY)
    f.cell(142.5, 1.5, 47.5, 9, 'K VÝPLATĚ Kč', 'CistaMzda', KC2, 'R', size=10, bold=True)
    for i, (cap, name) in enumerate((('Dovolená z min. roku', 'DovStara'),
                                     ('Dovolená nárok', 'DovNovN'),
                                     ('Dovolená zůstatek', 'DovNovZ'),
                                     ('Dodatková nárok', 'DovDodN'),
                                     ('Dodatková zůstatek', 'DovDodZ'))):
        f.cell(i * 38, 10.5, 38, 9, cap + ' (dny)', name, '0.##', 'R')
    f.dbmemo(1, 21, 135, 8, 'KonecVL', size=8)
    f.label(138, 21, 20, 4, 'Vypracoval:', size=7)
    f.field(158, 21, 32, 4, 'Vypracoval', size=7)
    f.hline(0, 33, W, style='psDash')
    return r


# ---------------------------------------------------------------------------
# A441  Potvrzení o zaplacení členských příspěvků odborové organizaci (M_A441)

def union_fees():
    r = Report('Potvrzení o zaplacení členských příspěvků')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, W, 7, 'POTVRZENÍ', size=15, bold=True, align='C')
    b.label(0, 7, W, 5, 'o zaplacení členských příspěvků odborové organizaci', size=11,
            align='C')
    b.label(40, 13, 64, 5, 'za zdaňovací období', size=10, align='R')
    b.field(106, 13, 30, 5, 'Rok', size=10, bold=True)
    b.label(0, 19, W, 4, 'pro uplatnění nezdanitelné části základu daně podle § 15 odst. 7 '
            'zákona č. 586/1992 Sb., o daních z příjmů', size=8, italic=True, align='C')

    b.heading(0, 27, W, 5, 'Odborová organizace')
    b.cell(0, 32, 130, 9, 'Název', 'OdbOrNazev', bold=True)
    b.cell(130, 32, 60, 9, 'IČ', 'OdbOrIC')
    b.cell(0, 41, W, 9, 'Sídlo', 'OdbOrSidlo')

    b.heading(0, 54, W, 5, 'Člen odborové organizace')
    b.cell(0, 59, 25, 9, 'Titul', 'TitulPred')
    b.cell(25, 59, 65, 9, 'Příjmení', 'Prijmeni', bold=True)
    b.cell(90, 59, 50, 9, 'Jméno', 'Jmeno', bold=True)
    b.cell(140, 59, 20, 9, 'Titul za', 'TitulZa')
    b.cell(160, 59, 30, 9, 'Osobní číslo', 'Osoba')
    b.cell(0, 68, 40, 9, 'Datum narození', 'Narozen', DATE)
    b.cell(40, 68, 45, 9, 'Rodné číslo', 'IC1Osoby')
    b.cell(85, 68, 105, 9, 'Zaměstnavatel', 'NazevPod')
    b.cell(0, 77, 75, 9, 'Ulice', 'Ulice')
    b.cell(75, 77, 25, 9, 'Číslo domu', 'CisloDomu')
    b.cell(100, 77, 20, 9, 'PSČ', 'PSC')
    b.cell(120, 77, 70, 9, 'Obec', 'Obec')

    b.label(0, 93, W, 5, 'Potvrzujeme, že výše uvedený člen zaplatil za zdaňovací období '
            'na členských příspěvcích částku', size=10)
    b.box(40, 101, 110, 12, fill=GREY, weight=2)
    b.amount(45, 103, 75, 8, 'Castka', KC2, size=16, bold=True)
    b.label(122, 104.5, 20, 6, 'Kč', size=14, bold=True)
    b.label(0, 117, 15, 5, 'slovy:', size=10)
    b.field(15, 117, 175, 5, 'CastkaSlov', size=10, bold=True)
    b.memo(0, 126, W, 14, [
        'Příspěvky byly sraženy ze mzdy zaměstnavatelem a poukázány odborové organizaci.',
        'Potvrzení se předkládá plátci daně k ročnímu zúčtování nebo se přikládá k daňovému '
        'přiznání.'], size=8)

    b.label(0, 150, 8, 5, 'V', size=10)
    b.field(5, 150, 60, 5, 'SmlouvaV', size=10)
    b.label(70, 150, 10, 5, 'dne', size=10)
    b.sysvar(80, 150, 40, 5, 'vtDate', DATE, size=10)
    b.label(0, 158, 25, 5, 'Vystavil:', size=10)
    b.field(25, 158, 80, 5, 'SmlouvaVys', size=10)
    signature(b, 115, 172, 75, 'razítko a podpis odborové organizace')
    return r


# ---------------------------------------------------------------------------
# S65W  Evidenční list důchodového pojištění (M_ELDP)

def pension_record():
    r = Report('Evidenční list důchodového pojištění')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, 140, 7, 'EVIDENČNÍ LIST DŮCHODOVÉHO POJIŠTĚNÍ', size=14, bold=True)
    b.label(0, 7, 25, 5, 'za rok', size=10)
    b.field(18, 7, 25, 5, 'Rok', size=11, bold=True)
    b.cell(140, 0, 25, 10, 'Druh ELDP', 'TypELDP', align='C', bold=True)
    b.cell(165, 0, 25, 10, 'Kód ELDP', 'KodELDP', align='C')
    b.cell(140, 10, 50, 9, 'Opravovaný ELDP ze dne', 'OpravaELDP', align='C')

    b.heading(0, 21, W, 5, 'Údaje o pojištěnci')
    b.cell(0, 26, 60, 9, 'Příjmení', 'Prijmeni', bold=True)
    b.cell(60, 26, 45, 9, 'Jméno', 'Jmeno', bold=True)
    b.cell(105, 26, 25, 9, 'Titul', 'Titul')
    b.cell(130, 26, 60, 9, 'Rodné příjmení', 'RodnePrij')
    b.cell(0, 35, 40, 9, 'Rodné číslo', 'RodneCislo', bold=True)
    b.cell(40, 35, 30, 9, 'Datum narození', 'DatNar')
    b.cell(70, 35, 80, 9, 'Místo narození', 'MistoNar')
    b.cell(150, 35, 40, 9, 'Osobní číslo', 'Osoba')
    b.cell(0, 44, 60, 9, 'Ulice', 'Ulice')
    b.cell(60, 44, 25, 9, 'Číslo domu', 'CisloDomu')
    b.cell(85, 44, 55, 9, 'Obec', 'Obec')
    b.cell(140, 44, 20, 9, 'PSČ', 'PSC')
    b.cell(160, 44, 30, 9, 'Stát', 'Stat')
    b.cell(0, 53, 85, 9, 'Pošta', 'Posta')

    b.heading(0, 65, W, 5, 'Údaje o zaměstnavateli')
    b.cell(0, 70, 130, 9, 'Název zaměstnavatele', 'PAdresa1', bold=True)
    b.cell(130, 70, 30, 9, 'IČ', 'ICO')
    b.cell(160, 70, 30, 9, 'Variabilní symbol', 'VarSymbol')
    b.cell(0, 79, 60, 9, 'Ulice', 'PAdresa6')
    b.cell(60, 79, 25, 9, 'Číslo domu', 'PCisloDomu')
    b.cell(85, 79, 55, 9, 'Obec', 'PAdresa4')
    b.cell(140, 79, 20, 9, 'PSČ', 'PPSC')
    b.cell(160, 79, 30, 9, 'Kód OSSZ', 'KodOSSZ')
    b.cell(0, 88, W, 9, 'Okresní správa sociálního zabezpečení', 'MistniOSSZ')

    y = 101
    b.heading(0, y, W, 5, 'Doby důchodového pojištění a vyměřovací základy')
    y += 5
    hh = 12
    b.box(0, y, W, hh, fill=LIGHT)
    cols = [(0, 7, 'Ř.'), (7, 14, 'Kód'), (21, 14, 'Od den.měs.'), (35, 14, 'Do den.měs.'),
            (49, 10, 'Počet dnů'), (125, 15, 'Vyloučené doby'), (140, 30, 'Vyměřovací základ Kč'),
            (170, 20, 'Doby k odečtení')]
    for x, w, t in cols:
        b.label(x + 0.5, y + 1, w - 1, hh - 2, t, size=7, bold=True, align='C', wrap=True)
        if x:
            b.vline(x, y, hh)
    b.label(59, y + 0.8, 66, 3.5, 'Měsíce pojištění', size=7, bold=True, align='C')
    for m in range(12):
        b.label(59 + m * 5.5, y + 6, 5.5, 4, str(m + 1), size=7, bold=True, align='C')
    b.hline(59, y + 5, 66, weight=0.5)
    b.vline(125, y, hh)
    y += hh
    rh = 8
    for row in (1, 2, 3):
        b.box(0, y, W, rh)
        b.label(0.5, y + 2, 6, 4, str(row), size=8, bold=True, align='C')
        for x, w, t in cols[1:]:
            b.vline(x, y, rh)
        b.field(8, y + 2, 12, 4.2, 'CKod%d' % row, size=9, align='C')
        b.field(21, y + 2, 14, 4.2, 'CDenOd%d' % row, size=9, align='C')
        b.field(35, y + 2, 14, 4.2, 'CDenDo%d' % row, size=9, align='C')
        b.amount(49.5, y + 2, 8.5, 4.2, 'Dny%d' % row, '0', size=9, blank_zero=True)
        for m in range(12):
            b.box(59 + m * 5.5, y, 5.5, rh)
            b.field(59 + m * 5.5, y + 2, 5.5, 4.2, 'X%d%02d' % (row, m + 1), size=9, align='C')
        b.amount(126, y + 2, 13, 4.2, 'VylDoby%d' % row, '0', size=9, blank_zero=True)
        b.amount(141, y + 2, 28, 4.2, 'VymZaklad%d' % row, KC, size=9, bold=True,
                 blank_zero=True)
        b.amount(171, y + 2, 18, 4.2, 'DobyOdect%d' % row, '0', size=9, blank_zero=True)
        y += rh

    y += 5
    b.heading(0, y, W, 5, 'Další doby (druh, od – do)')
    y += 5
    for row in (1, 2):
        b.box(0, y, 120, 8)
        b.label(1.5, y + 2, 12, 4, 'Druh', size=7)
        b.field(12, y + 2, 8, 4.2, 'Druh%d' % row, size=9, bold=True)
        b.label(24, y + 2, 8, 4, 'od', size=7)
        b.field(32, y + 2, 22, 4.2, 'CDruhDenOd%d' % row, size=9)
        b.label(60, y + 2, 8, 4, 'do', size=7)
        b.field(68, y + 2, 22, 4.2, 'CDruhDenDo%d' % row, size=9)
        y += 8

    y += 8
    b.cell(0, y, 45, 10, 'Datum vyhotovení', 'DatVyhELDP')
    b.cell(45, 10 + y - 10, 45, 10, 'Vytvořeno', 'Vytvoreno')
    signature(b, 115, y + 12, 75, 'podpis a razítko zaměstnavatele')
    b.memo(0, y + 22, 110, 10, [
        'Pojištěnec potvrzuje převzetí stejnopisu ELDP:',
        '', 'dne ...................   podpis pojištěnce ...................................'],
        size=7)
    return r


# ---------------------------------------------------------------------------
# S34  Příloha k žádosti o dávku nemocenského pojištění (M_NDCSSZ)

def sickness_attachment():
    r = Report('Příloha k žádosti o dávku nemocenského pojištění')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, W, 7, 'PŘÍLOHA K ŽÁDOSTI O DÁVKU', size=14, bold=True, align='C')
    b.label(0, 7, W, 5, 'nemocenského pojištění', size=11, align='C')
    b.cell(0, 14, 40, 9, 'Číslo dokladu', 'Doklad', '0')
    b.cell(40, 14, 50, 9, 'Číslo rozhodnutí o DPN', 'Legitimace')
    b.cell(90, 14, 20, 9, 'Znak dávky', 'ZnakND', align='C')
    b.cell(110, 14, 80, 9, 'Příjmení a jméno zaměstnance', 'PrijmeniJm', bold=True)

    b.heading(0, 26, 95, 5, 'Zaměstnavatel')
    b.cell(0, 31, 95, 9, 'Název', 'NPodniku', bold=True)
    b.cell(0, 40, 95, 9, 'Adresa', 'Adresa2')
    b.cell(0, 49, 95, 9, '', 'Adresa3')
    b.cell(0, 58, 45, 9, 'IČ', 'ICO')
    b.cell(45, 58, 50, 9, 'Variabilní symbol', 'VarSymbol')
    b.heading(95, 26, 95, 5, 'Zaměstnanec')
    b.cell(95, 31, 50, 9, 'Příjmení', 'Prijmeni', bold=True)
    b.cell(145, 31, 45, 9, 'Jméno', 'Jmeno', bold=True)
    b.cell(95, 40, 45, 9, 'Rodné číslo')
    b.field(96.5, 43.6, 17, 4.2, 'RC1', size=9, align='R')
    b.label(113.5, 43.6, 2.5, 4.2, '/', size=9, align='C')
    b.field(116, 43.6, 20, 4.2, 'RC2', size=9)
    b.cell(140, 40, 25, 9, 'Osobní číslo', 'A1')
    b.cell(165, 40, 25, 9, 'Úvazek hod./týd.', 'Hodiny', '0.##', 'R')
    b.cell(95, 49, 30, 9, 'Vznik zaměstnání', 'VznikPP')
    b.cell(125, 49, 30, 9, 'Skončení', 'Vystup')
    b.cell(155, 49, 35, 9, 'Délka směny (hod.)', 'DelkaSmeny', '0.##', 'R')
    b.cell(95, 58, 15, 9, 'Kód', 'KodPC', align='C')
    b.cell(110, 58, 80, 9, 'Druh činnosti', 'NazevPC')

    y = 71
    b.heading(0, y, W, 5, 'Rozhodné období a vyměřovací základy')
    y += 5
    b.box(0, y, W, 6)
    b.label(1.5, y + 1.2, 30, 4, 'Rozhodné období od', size=7)
    b.field(32, y + 1, 8, 4.2, 'RozMesicOd', size=9, align='R')
    b.label(40.2, y + 1, 1.5, 4.2, '/', size=9)
    b.field(41.6, y + 1, 12, 4.2, 'RozRokOd', size=9)
    b.label(60, y + 1.2, 8, 4, 'do', size=7)
    b.field(68, y + 1, 8, 4.2, 'RozMesicDo', size=9, align='R')
    b.label(76.2, y + 1, 1.5, 4.2, '/', size=9)
    b.field(77.6, y + 1, 12, 4.2, 'RozRokDo', size=9)
    y += 6
    for half in (0, 1):
        x0 = half * 95
        b.box(x0, y, 95, 6, fill=LIGHT)
        b.label(x0 + 1, y + 1, 25, 4, 'Měsíc/rok', size=7, bold=True)
        b.label(x0 + 26, y + 1, 38, 4, 'Vyměřovací základ Kč', size=7, bold=True, align='R')
        b.label(x0 + 66, y + 1, 27, 4, 'Vyloučené dny', size=7, bold=True, align='R')
        for i in range(6):
            n = half * 6 + i + 1
            yy = y + 6 + i * 5.5
            b.box(x0, yy, 95, 5.5)
            b.field(x0 + 1.5, yy + 0.6, 24, 4.2, 'MesicRok%02d' % n, size=9)
            b.amount(x0 + 26, yy + 0.6, 38, 4.2, 'VymerZak%02d' % n, KC, size=9)
            b.amount(x0 + 66, yy + 0.6, 27, 4.2, 'VylDoby%02d' % n, '0.##', size=9,
                     blank_zero=True)
    y += 6 + 6 * 5.5
    b.box(0, y, W, 6.5, fill=GREY)
    b.label(1.5, y + 1.3, 80, 4, 'Celkem za rozhodné období', size=8, bold=True)
    b.amount(121, y + 1.2, 38, 4.2, 'VymerZakC', KC, size=9, bold=True)
    b.amount(161, y + 1.2, 27, 4.2, 'VylDobyC', '0.##', size=9, bold=True)
    y += 9
    b.cell(0, y, 63, 9, 'Pravděpodobný výdělek Kč', 'PravdVPrij', KC2, 'R')
    b.cell(63, y, 64, 9, 'Započitatelný příjem za měsíc Kč', 'MRZapPrij', KC, 'R')
    b.cell(127, y, 63, 9, 'Druh pobíraného důchodu', 'NazevDuch')
    y += 9
    b.cell(0, y, 63, 9, 'Den porodu (PPM)', 'PPM4Naroz')
    b.cell(63, y, 64, 9, 'Denní vyměř. základ PPM Kč', 'PPM4DVymer', KC2, 'R')
    b.cell(127, y, 31.5, 9, 'Převedení od', 'PV_Od')
    b.cell(158.5, y, 31.5, 9, 'do', 'PV_DO')

    y += 12
    b.heading(0, y, W, 5, 'Doby pracovní neschopnosti (karantény) v rozhodném období')
    y += 5
    b.box(0, y, W, 5, fill=LIGHT)
    for x, t in ((0, 'od'), (60, 'do'), (120, 'kalendářních dnů')):
        b.label(x + 1.5, y + 0.7, 55, 3.6, t, size=7, bold=True)
    y += 5
    for i in range(1, 6):
        b.box(0, y, W, 5)
        b.vline(60, y, 5)
        b.vline(120, y, 5)
        b.field(1.5, y + 0.5, 55, 4.2, 'DocPN%02dOd' % i, size=9)
        b.field(61.5, y + 0.5, 55, 4.2, 'DocPN%02dDo' % i, size=9)
        b.amount(121.5, y + 0.5, 20, 4.2, 'DocPN%02dKD' % i, '0', size=9, blank_zero=True)
        y += 5

    y += 3
    b.cell(0, y, W, 14, 'Další sdělení zaměstnavatele', 'DalsiSdel1')
    b.field(1.5, y + 8.5, W - 3, 4.2, 'DalsiSdel2', size=9)
    y += 17
    b.cell(0, y, 80, 9, 'Kontaktní pracovník', 'KontaktniPracovnik')
    b.cell(80, y, 50, 9, 'Telefon', 'Telefon')
    b.cell(130, y, 60, 9, 'E-mail', 'Email')
    y += 9
    b.cell(0, y, 80, 9, 'Okresní správa sociálního zabezpečení', 'NazevOSSZ')
    b.cell(80, y, 25, 9, 'Kód OSSZ', 'KodOSSZ')
    b.label(108, y + 3, 10, 4, 'Dne', size=8)
    b.sysvar(118, y + 3, 30, 4, 'vtDate', DATE, size=9)
    signature(b, 115, y + 20, 75, 'podpis a razítko zaměstnavatele')
    return r


# ---------------------------------------------------------------------------
# S421  Přehled o výši pojistného a vyplacených dávkách (M_CSSZ)

def social_insurance_overview():
    r = Report('Přehled o výši pojistného')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, W, 7, 'PŘEHLED O VÝŠI POJISTNÉHO', size=14, bold=True, align='C')
    b.label(0, 7, W, 5, 'a vyplacených dávkách nemocenského pojištění', size=11, align='C')
    b.label(50, 13, 54, 5, 'za kalendářní měsíc', size=10, align='R')
    b.field(106, 13, 30, 5, 'ObdobiMR', size=11, bold=True)

    b.heading(0, 21, W, 5, 'Okresní správa sociálního zabezpečení')
    b.cell(0, 26, 150, 9, 'Název', 'NazevOSSZ')
    b.cell(150, 26, 40, 9, 'Kód OSSZ', 'KodOSSZ')
    b.heading(0, 38, W, 5, 'Zaměstnavatel')
    b.cell(0, 43, 120, 9, 'Název', 'Nazev', bold=True)
    b.cell(120, 43, 35, 9, 'IČ', 'ICO')
    b.cell(155, 43, 35, 9, 'Variabilní symbol', 'VarSymbol', bold=True)
    b.cell(0, 52, 70, 9, 'Ulice', 'Ulice')
    b.cell(70, 52, 25, 9, 'Číslo domu', 'CisloDomu')
    b.cell(95, 52, 20, 9, 'PSČ', 'PSC')
    b.cell(115, 52, 55, 9, 'Obec', 'Obec')
    b.cell(170, 52, 20, 9, 'Stát', 'ZemeSt')

    y = 65
    b.box(0, y, W, 6, fill=LIGHT)
    b.label(0.5, y + 1.2, 7, 3.5, 'Ř.', size=7, bold=True, align='C')
    b.label(9.5, y + 1.2, 100, 3.5, 'Ukazatel', size=7, bold=True)
    b.label(131, y + 1.2, 23, 3.5, 'Počet / kód', size=7, bold=True, align='C')
    b.label(156, y + 1.2, 33, 3.5, 'Kč', size=7, bold=True, align='C')
    cols = [(130, 25, '#,0.##'), (155, 35, KC2)]
    y = table_rows(b, y + 6, [
        ('1', 'Úhrn vyměřovacích základů', [None, 'PojZakl']),
        ('2', 'Pojistné (sazba podle kódu)', ['KodSazby', 'PojOdvod']),
        ('3', 'Vyměřovací základ zaměstnanců účastných důchodového spoření',
         [None, 'PojDuchZ']),
        ('4', 'Pojistné na důchodové spoření', [None, 'PojDuchOdv']),
        ('5', 'Náhrada mzdy za dobu dočasné pracovní neschopnosti', [None, 'NahrMzdy']),
        ('6', 'Náhrada mzdy odečtená od pojistného', [None, 'NahrMzdy2']),
        ('7', 'Nemocenské: dny / vyplaceno', ['NemDny', 'NemCastka']),
        ('8', 'Ošetřovné: dny / vyplaceno', ['OseDny', 'OseCastka']),
        ('9', 'Peněžitá pomoc v mateřství: nové případy / vyplaceno',
         ['PPMNove', 'PPMCastka']),
        ('10', 'Vyrovnávací příspěvek v těhotenství a mateřství: případy / vyplaceno',
         ['VyrPocDny', 'VyrCastka']),
        ('11', 'Sleva na pojistném: počet zaměstnanců / úhrn slev', ['PocetOsobSlevy', 'UhrnSlev']),
        ('12', 'Sleva na pojistném mimo zaměstnance', [None, 'MimSleva']),
        ('13', 'Počet zaměstnanců účastných důchodového spoření', ['PocetOsobSP', None]),
    ], cols, row_h=6.5)
    y += 4
    b.heading(0, y, W, 5, 'Platba pojistného')
    y += 5
    b.cell(0, y, 80, 9, 'Číslo účtu zaměstnavatele', 'Ucet')
    b.cell(80, y, 40, 9, 'Den platby', 'DenPlatby')
    b.cell(120, y, 70, 9, 'Variabilní symbol', 'VarSymbol')
    y += 12
    b.heading(0, y, W, 5, 'Přehled vyplnil')
    y += 5
    b.cell(0, y, 80, 9, 'Kontaktní pracovník', 'KontaktniPracovnik')
    b.cell(80, y, 45, 9, 'Telefon', 'Telefon')
    b.cell(125, y, 65, 9, 'E-mail', 'Email')
    y += 9
    b.cell(0, y, 40, 9, 'Datum vyplnění', 'DatVypl')
    signature(b, 115, y + 18, 75, 'podpis a razítko zaměstnavatele')
    return r


# ---------------------------------------------------------------------------
# S0W  Přehled o platbě pojistného na veřejné zdravotní pojištění (M_ZP)

def health_overview():
    r = Report('Přehled o platbě pojistného zaměstnavatele')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, W, 6, 'PŘEHLED', size=15, bold=True, align='C')
    b.label(0, 7, W, 5, 'o platbě pojistného na veřejné zdravotní pojištění zaměstnavatele',
            size=11, bold=True, align='C')
    b.cell(0, 15, 140, 10, 'Zdravotní pojišťovna', 'NazevZP', bold=True)
    b.cell(140, 15, 50, 10, 'Kód pojišťovny', 'KodZP', align='C', size=11, bold=True)
    b.label(40, 29, 40, 5, 'za měsíc', size=10, align='R')
    b.char_boxes(82, 28, ['Mesic'], cw=10, h=7, size=11)
    b.label(94, 29, 10, 5, 'rok', size=10, align='C')
    b.char_boxes(104, 28, ['Rok'], cw=16, h=7, size=11)

    y = 39
    b.heading(0, y, W, 5, 'Zaměstnavatel (plátce pojistného)')
    y += 5
    b.cell(0, y, 120, 10, 'Název', 'NazevV', bold=True)
    b.cell(120, y, 70, 10, 'Zkratka', 'Zkratka')
    y += 12
    b.label(0, y + 1.5, 40, 4, 'Identifikační číslo (IČ)', size=8)
    b.char_boxes(45, y, ['ICO%d' % i for i in range(1, 11)], cw=6, h=7)
    y += 10
    b.cell(0, y, 110, 10, 'Ulice', 'UliceBezCPV')
    b.box(110, y, 80, 10)
    b.label(111, y + 0.6, 40, 3, 'číslo popisné / orientační', size=6)
    b.char_boxes(122, y + 3.5, ['CP%d' % i for i in range(1, 5)], cw=5, h=6, size=9)
    b.label(143, y + 4.3, 5, 4, '/', size=10, align='C')
    b.char_boxes(149, y + 3.5, ['CisloO%d' % i for i in range(1, 4)], cw=5, h=6, size=9)
    y += 10
    b.cell(0, y, 30, 10, 'PSČ', 'PSC')
    b.cell(30, y, 80, 10, 'Obec', 'MistoV')
    b.cell(110, y, 80, 10, 'Kontaktní osoba', 'Kontakt')
    y += 13
    b.label(0, y + 1.5, 40, 4, 'Telefon', size=8)
    b.char_boxes(45, y, ['Telefon%02d' % i for i in range(1, 10)], cw=6, h=7)

    y += 13
    b.heading(0, y, W, 5, 'Údaje o pojistném')
    y += 7
    rows = (('1', 'Počet zaměstnanců', ['PocetZ%d' % i for i in range(1, 7)]),
            ('2', 'Úhrn vyměřovacích základů (Kč)', ['Zaklad%d' % i for i in range(1, 13)]),
            ('3', 'Úhrn pojistného (Kč)', ['Odvod%d' % i for i in range(1, 13)]))
    for no, text, names in rows:
        b.label(0, y + 1.5, 8, 4.5, no, size=10, bold=True, align='C')
        b.label(10, y + 1.5, 70, 4.5, text, size=10)
        b.char_boxes(190 - 6.5 * len(names), y, names, cw=6.5, h=7.5, size=11)
        y += 11

    y += 6
    b.label(0, y + 1.5, 30, 4, 'Datum', size=9)
    b.char_boxes(30, y, ['DatumD1', 'DatumD2'], cw=6, h=7)
    b.label(42, y + 1.5, 3, 4, '.', size=10, align='C')
    b.char_boxes(45, y, ['DatumM1', 'DatumM2'], cw=6, h=7)
    b.label(57, y + 1.5, 3, 4, '.', size=10, align='C')
    b.char_boxes(60, y, ['DatumR1', 'DatumR2', 'DatumR3', 'DatumR4'], cw=6, h=7)
    signature(b, 115, y + 14, 75, 'razítko a podpis zaměstnavatele')
    b.memo(0, y + 26, W, 10, [
        'Přehled se předkládá příslušné zdravotní pojišťovně nejpozději v den splatnosti '
        'pojistného za kalendářní měsíc.'], size=7)
    return r


# ---------------------------------------------------------------------------
# X113  Oznámení o nástupu do zaměstnání / skončení zaměstnání (M_X113)

def employment_notice():
    r = Report('Oznámení o nástupu do zaměstnání')
    b = r.band('TppDetailBand', 270)
    b.label(0, 0, W, 7, 'OZNÁMENÍ O NÁSTUPU DO ZAMĚSTNÁNÍ', size=14, bold=True, align='C')
    b.label(0, 7, W, 5, '(skončení zaměstnání) – přihláška / odhláška zaměstnance k nemocenskému '
            'pojištění', size=9, align='C')
    x = 20
    for cap, name in (('Přihláška', 'Prihl'), ('Změna', 'Zmena'), ('Odhláška', 'Odhl'),
                      ('Oprava', 'Oprava')):
        b.char_boxes(x, 14, [name], cw=6, h=6, size=10)
        b.label(x + 8, 15, 25, 4, cap, size=9)
        x += 42
    b.cell(0, 23, 140, 9, 'Okresní správa sociálního zabezpečení', 'NazevOSSZ')
    b.cell(140, 23, 50, 9, 'Datum vyplnění', 'DDat')

    y = 35
    b.heading(0, y, W, 5, 'Zaměstnanec')
    y += 5
    b.cell(0, y, 60, 9, 'Příjmení', 'C_Name_Sur', bold=True)
    b.cell(60, y, 50, 9, 'Jméno', 'C_Name_Fir', bold=True)
    b.cell(110, y, 25, 9, 'Titul', 'C_Name_Tit')
    b.cell(135, y, 55, 9, 'Rodné příjmení', 'C_Birt_Nam')
    y += 9
    b.cell(0, y, 40, 9, 'Číslo pojištěnce (RČ)', 'C_Bno', bold=True)
    b.cell(40, y, 30, 9, 'Datum narození', 'DBirt_Dat')
    b.cell(70, y, 55, 9, 'Místo narození', 'C_Birt_Cit')
    b.cell(125, y, 15, 9, 'Pohlaví', 'C_Stat_Mal', align='C')
    b.cell(140, y, 50, 9, 'Státní občanství', 'NStObc')
    y += 9
    b.label(0, y + 1, 80, 3.5, 'Adresa trvalého pobytu', size=7, bold=True)
    y += 4.5
    b.cell(0, y, 70, 9, 'Ulice', 'C_Adr_Str')
    b.cell(70, y, 20, 9, 'Číslo', 'C_Adr_Num')
    b.cell(90, y, 20, 9, 'PSČ', 'C_Adr_Pnu')
    b.cell(110, y, 50, 9, 'Obec', 'C_Adr_Cit')
    b.cell(160, y, 30, 9, 'Stát', 'NC_Adr_Cnt')
    y += 9
    b.label(0, y + 1, 80, 3.5, 'Adresa pobytu na území ČR (u cizince) / kontaktní adresa', size=7,
            bold=True)
    y += 4.5
    b.cell(0, y, 70, 9, 'Ulice', 'C_Fdr_Str')
    b.cell(70, y, 20, 9, 'Číslo', 'C_Fdr_Num')
    b.cell(90, y, 20, 9, 'PSČ', 'C_Fdr_Pnu')
    b.cell(110, y, 80, 9, 'Obec', 'C_Fdr_Cit')

    y += 12
    b.heading(0, y, W, 5, 'Zaměstnavatel')
    y += 5
    b.cell(0, y, 120, 9, 'Název', 'Comp_Nam', bold=True)
    b.cell(120, y, 35, 9, 'IČ', 'Comp_ID')
    b.cell(155, y, 35, 9, 'Číslo plátce (var. symbol)', 'CisloPlatce', bold=True)
    y += 9
    b.cell(0, y, W, 9, 'Sídlo', 'SidloZamestnavatele')

    y += 12
    b.heading(0, y, W, 5, 'Zaměstnání')
    y += 5
    b.cell(0, y, 40, 9, 'Den nástupu', 'DJob_Fro', bold=True)
    b.cell(40, y, 40, 9, 'Den skončení', 'DJob_To', bold=True)
    b.cell(80, y, 30, 9, 'Druh činnosti', 'Job_Rel', align='C')
    b.cell(110, y, 30, 9, 'Malý rozsah', 'Job_Sme', align='C')
    b.cell(140, y, 50, 9, 'Zdravotní pojišťovna', 'Insh_Cnr', align='C')
    y += 9
    b.cell(0, y, 40, 9, 'Druh důchodu', 'Pens_Typ', align='C')
    b.cell(40, y, 40, 9, 'Důchod přiznán od', 'DPens_Tag')
    b.cell(80, y, 110, 9, 'Cizozemský nositel pojištění', 'Forin_Nam')
    y += 9
    b.cell(0, y, 80, 9, 'Cizozemské číslo pojištění', 'Forin_Id')
    b.cell(80, y, 40, 9, 'Počet příloh', 'PocPriloh', '0', 'R')
    y += 16
    b.label(0, y, 100, 4, 'Zaměstnavatel potvrzuje správnost uvedených údajů.', size=8,
            italic=True)
    signature(b, 115, y + 12, 75, 'podpis a razítko zaměstnavatele')
    return r


# ---------------------------------------------------------------------------
# X11931..X11935  Hromadné oznámení zaměstnavatele pro zdravotní pojišťovnu

def collective_notice():
    r = Report('Hromadné oznámení zaměstnavatele', two_pass=True)
    h = r.band('TppHeaderBand', 48)
    h.label(0, 0, W, 6, 'HROMADNÉ OZNÁMENÍ ZAMĚSTNAVATELE', size=13, bold=True, align='C')
    h.label(0, 6, W, 4.5, 'o nástupu a ukončení zaměstnání pojištěnců zdravotní pojišťovně',
            size=9, align='C')
    h.cell(0, 12, 130, 9, 'Zdravotní pojišťovna', 'Inso_Nam', bold=True)
    h.cell(130, 12, 60, 9, 'Období', 'NObdobi')
    h.cell(0, 21, 100, 9, 'Zaměstnavatel', 'Comp_Nam', bold=True)
    h.cell(100, 21, 45, 9, 'Číslo plátce', 'CisloPlatce', bold=True)
    h.cell(145, 21, 45, 9, 'IČ', 'Comp_ID')
    h.cell(0, 30, W, 9, 'Sídlo zaměstnavatele', 'SidloZamestnavatele')
    y = 41
    h.box(0, y, W, 7, fill=LIGHT)
    for x, w, t, a in ((0, 14, 'Kód', 'C'), (14, 34, 'Číslo pojištěnce', 'L'),
                       (48, 80, 'Příjmení, jméno, titul', 'L'), (128, 34, 'Datum změny', 'C'),
                       (162, 28, 'Rok narození', 'C')):
        h.label(x + 1, y + 1.6, w - 2, 4, t, size=7, bold=True, align=a)
        if x:
            h.vline(x, y, 7)

    d = r.band('TppDetailBand', 6)
    d.box(0, 0, W, 6)
    for x in (14, 48, 128, 162):
        d.vline(x, 0, 6)
    d.field(1, 0.9, 12, 4.2, 'Kod', size=9, align='C', bold=True)
    d.field(16, 0.9, 31, 4.2, 'CisloPoj', size=9)
    d.field(50, 0.9, 77, 4.2, 'PrijmeniJmenoZP', size=9)
    d.field(129, 0.9, 9, 4.2, 'ZmDenZP', size=9, align='R')
    d.label(138, 0.9, 1.5, 4.2, '.', size=9)
    d.field(139.3, 0.9, 4, 4.2, 'ZmMesZP', size=9)
    d.label(142.9, 0.9, 1.5, 4.2, '.', size=9)
    d.field(144.3, 0.9, 12, 4.2, 'ZmRokZP', size=9)
    d.field(163, 0.9, 26, 4.2, 'RokNar', size=9, align='C')

    s = r.band('TppSummaryBand', 46)
    s.box(0, 1, W, 7, fill=GREY)
    s.label(2, 2.5, 80, 4, 'Počet oznámených pojištěnců', size=8, bold=True)
    s.calc(90, 2.5, 20, 4, 'CisloPoj', '0', size=9, count=True)
    s.label(0, 12, 130, 4, 'Místně příslušná pobočka pojišťovny:', size=7)
    s.field(0, 16, 130, 4, 'AdrOSSZ2', size=8)
    s.field(0, 20, 130, 4, 'AdrOSSZ3', size=8)
    s.field(0, 24, 130, 4, 'AdrOSSZ4', size=8)
    s.label(0, 30, 30, 4, 'Vyhotovil:', size=8)
    s.hline(30, 34, 60, style='psDot')
    s.label(0, 35, 30, 4, 'Dne:', size=8)
    s.sysvar(30, 35, 40, 4, 'vtDate', DATE, size=9)
    signature(s, 115, 38, 75, 'razítko a podpis zaměstnavatele')
    page_footer(r, 'Hromadné oznámení zaměstnavatele')
    return r


FORMS = [
    (certificate_of_income, ['M0W', 'M0W_2005', 'M0W_2007']),
    (annual_settlement, ['A3VW', 'A3VW_06', 'A3V3I']),
    (summary_overview, ['S69W1']),
    (payslip, ['C1W', 'C1W1']),
    (union_fees, ['A441', 'A442']),
    (pension_record, ['S65W', 'S65W1']),
    (sickness_attachment, ['S34']),
    (social_insurance_overview, ['S421']),
    (health_overview, ['S0W', 'S0W1']),
    (employment_notice, ['X113', 'X23']),
    (collective_notice, ['X11931', 'X11932', 'X11933', 'X11934', 'X11935']),
]


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'RB')
    os.makedirs(folder, exist_ok=True)
    for make, names in FORMS:
        report = make()
        for name in names:
            report.write(os.path.join(folder, name + '.RTM'))
            print(name + '.RTM')


if __name__ == '__main__':
    main()
