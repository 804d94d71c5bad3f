"""Writes report templates in the engine's text object format from a compact
description of bands and components. Geometry is given in millimetres
(floats) and written as whole micrometres; texts are UTF-8 here and written
with every non-ASCII character as a #nnn code."""

PIPE = 'ppDBPipeline1'
CHARSET = 'EASTEUROPE_CHARSET'
GREY = 15263976       # $E8E8E8, the fill of section headings
LIGHT = 16119285      # $F5F5F5, the fill of column headings

BAND_TYPE = {
    'TppHeaderBand': 0, 'TppTitleBand': 1, 'TppColumnHeaderBand': 2,
    'TppGroupHeaderBand': 3, 'TppDetailBand': 4, 'TppGroupFooterBand': 5,
    'TppColumnFooterBand': 6, 'TppSummaryBand': 7, 'TppFooterBand': 8,
}
ALIGN = {'L': None, 'R': 'taRightJustified', 'C': 'taCentered'}


def um(mm):
    return int(round(mm * 1000))


def quote_piece(text):
    """One string value: quoted runs of ASCII, #nnn for everything else."""
    out, run = [], ''
    for ch in text:
        code = ord(ch)
        if 32 <= code < 127:
            run += "''" if ch == "'" else ch
        else:
            if run:
                out.append("'" + run + "'")
                run = ''
            if code > 0xFFFF:
                code -= 0x10000
                out.append('#%d#%d' % (0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)))
            else:
                out.append('#%d' % code)
    if run or not out:
        out.append("'" + run + "'")
    return ''.join(out)


def string_lines(text, width=48):
    """The value's pieces, cut as the writer cuts long strings."""
    if len(text) <= width:
        return [quote_piece(text)]
    return [quote_piece(text[i:i + width]) for i in range(0, len(text), width)]


class Component:
    order = 2  # painted after shapes (0) and lines (1)

    def __init__(self, cls, props):
        self.cls, self.props = cls, props


class Band:
    def __init__(self, cls, height, dynamic=False):
        self.cls, self.height, self.dynamic = cls, height, dynamic
        self.items = []
        self.group_no = None

    # -- plain components -------------------------------------------------
    def _font(self, size, bold, italic=False):
        style = [s for s, on in (('fsBold', bold), ('fsItalic', italic)) if on]
        return [('Font.Charset', CHARSET), ('Font.Color', 'clBlack'),
                ('Font.Name', "'Arial'"), ('Font.Size', str(size)),
                ('Font.Style', '[' + ', '.join(style) + ']')]

    def _geom(self, x, y, w, h):
        return [('mmHeight', str(um(h))), ('mmLeft', str(um(x))),
                ('mmTop', str(um(y))), ('mmWidth', str(um(w)))]

    def _add(self, cls, props, order=2):
        c = Component(cls, props)
        c.order = order
        self.items.append(c)
        return c

    def label(self, x, y, w, h, text, size=8, bold=False, align='L', wrap=False,
              italic=False):
        p = [('AutoSize', 'False'), ('Caption', text)]
        p += self._font(size, bold, italic)
        if ALIGN[align]:
            p.append(('TextAlignment', ALIGN[align]))
        p.append(('Transparent', 'True'))
        if wrap:
            p.append(('WordWrap', 'True'))
        p += self._geom(x, y, w, h)
        return self._add('TppLabel', p)

    def field(self, x, y, w, h, name, fmt=None, size=9, bold=False, align='L',
              blank_zero=False):
        p = [('DataField', "'%s'" % name), ('DataPipeline', PIPE)]
        if fmt:
            p.append(('DisplayFormat', fmt))
        p += self._font(size, bold)
        if ALIGN[align]:
            p.append(('TextAlignment', ALIGN[align]))
        p.append(('Transparent', 'True'))
        if blank_zero:
            p.append(('BlankWhenZero', 'True'))
        p.append(('DataPipelineName', "'%s'" % PIPE))
        p += self._geom(x, y, w, h)
        return self._add('TppDBText', p)

    def amount(self, x, y, w, h, name, fmt='#,0', size=9, bold=False, blank_zero=False):
        return self.field(x, y, w, h, name, fmt, size, bold, 'R', blank_zero)

    def calc(self, x, y, w, h, name, fmt='#,0.00', size=9, bold=True, reset=None,
             count=False):
        p = [('DataField', "'%s'" % name), ('DataPipeline', PIPE)]
        if count:
            p.append(('DBCalcType', 'dcCount'))
        p.append(('DisplayFormat', fmt))
        p += self._font(size, bold)
        if reset:
            p.append(('ResetGroup', reset))
        p += [('TextAlignment', 'taRightJustified'), ('Transparent', 'True'),
              ('DataPipelineName', "'%s'" % PIPE)]
        p += self._geom(x, y, w, h)
        return self._add('TppDBCalc', p)

    def memo(self, x, y, w, h, lines, size=8, bold=False):
        p = [('CharWrap', 'False')]
        p += self._font(size, bold)
        p.append(('Lines.Strings', lines))
        p += [('Transparent', 'True')]
        p += self._geom(x, y, w, h)
        p += [('mmBottomOffset', '0'), ('mmOverFlowOffset', '0'),
              ('mmStopPosition', '0'), ('mmMinHeight', '0'), ('mmLeading', '0')]
        return self._add('TppMemo', p)

    def dbmemo(self, x, y, w, h, name, size=8):
        p = [('CharWrap', 'False'), ('DataField', "'%s'" % name), ('DataPipeline', PIPE)]
        p += self._font(size, False)
        p += [('RemoveEmptyLines', 'False'), ('Stretch', 'True'), ('Transparent', 'True'),
              ('DataPipelineName', "'%s'" % PIPE)]
        p += self._geom(x, y, w, h)
        p += [('mmBottomOffset', '0'), ('mmOverFlowOffset', '0'),
              ('mmStopPosition', '0'), ('mmMinHeight', '0'), ('mmLeading', '0')]
        return self._add('TppDBMemo', p)

    def sysvar(self, x, y, w, h, vartype, fmt=None, size=7, align='L'):
        p = [('VarType', vartype)]
        if fmt:
            p.append(('DisplayFormat', fmt))
        p += self._font(size, False)
        if ALIGN[align]:
            p.append(('TextAlignment', ALIGN[align]))
        p.append(('Transparent', 'True'))
        p += self._geom(x, y, w, h)
        return self._add('TppSystemVariable', p)

    def box(self, x, y, w, h, fill=None, pen=True, weight=1):
        p = []
        if fill is None:
            p.append(('Brush.Style', 'bsClear'))
        else:
            p.append(('Brush.Color', str(fill)))
        if not pen:
            p.append(('Pen.Style', 'psClear'))
        elif weight != 1:
            p.append(('Pen.Width', str(weight)))
        p += self._geom(x, y, w, h)
        return self._add('TppShape', p, order=0 if fill is not None else 1)

    def hline(self, x, y, w, style=None, weight=0.75):
        p = []
        if style:
            p.append(('Pen.Style', style))
        p.append(('Weight', '%.18f' % weight))
        p += self._geom(x, y, w, 0.8)
        return self._add('TppLine', p, order=1)

    def vline(self, x, y, h, weight=0.75):
        p = [('Position', 'lpLeft'), ('Weight', '%.18f' % weight)]
        p += self._geom(x, y, 0.8, h)
        return self._add('TppLine', p, order=1)

    # -- composites -------------------------------------------------------
    def cell(self, x, y, w, h, caption, name=None, fmt=None, align='L', size=9,
             bold=False, blank_zero=None):
        """A ruled box with a small caption in its top-left corner and the
        value below it, as the boxes of a printed official form."""
        self.box(x, y, w, h)
        if caption:
            self.label(x + 1, y + 0.6, w - 2, 3, caption, size=6)
        if blank_zero is None:
            blank_zero = align == 'R'  # an amount box stays empty rather than print 0
        if name:
            vy = y + (3.6 if caption else (h - 4.2) / 2)
            self.field(x + 1.5, vy, w - 3, 4.2, name, fmt, size, bold, align, blank_zero)

    def heading(self, x, y, w, h, text, size=8):
        self.box(x, y, w, h, fill=GREY)
        self.label(x + 1.5, y + (h - 3.8) / 2, w - 3, 3.8, text, size=size, bold=True)

    def char_boxes(self, x, y, names, cw=5, h=6, size=10):
        """One character per box, as the machine-read forms want them."""
        for i, n in enumerate(names):
            self.box(x + i * cw, y, cw, h)
            self.field(x + i * cw, y + (h - 4.4) / 2, cw, 4.4, n, size=size, align='C')


class Group:
    def __init__(self, break_name, header, footer, keep_together=False,
                 new_page=False, reprint=False, reset_page=False):
        self.break_name = break_name
        self.header, self.footer = header, footer
        self.keep_together, self.new_page = keep_together, new_page
        self.reprint, self.reset_page = reprint, reset_page


class Report:
    def __init__(self, title, margins=(10, 10, 10, 10), two_pass=False):
        self.title = title
        self.margins = margins  # left, top, right, bottom
        self.two_pass = two_pass
        self.bands = []
        self.groups = []

    def band(self, kind, height, dynamic=False):
        b = Band(kind, height, dynamic)
        self.bands.append(b)
        return b

    def group(self, break_name, header_height, footer_height, **kw):
        no = len(self.groups)
        h = Band('TppGroupHeaderBand', header_height)
        f = Band('TppGroupFooterBand', footer_height)
        h.group_no = f.group_no = no
        g = Group(break_name, h, f, **kw)
        self.groups.append(g)
        return g

    # -- writing ----------------------------------------------------------
    def write(self, path):
        counters = {}
        out = []

        def emit(level, text):
            out.append('  ' * level + text)

        def prop(level, name, value):
            if name in ('Caption',):
                pieces = string_lines(value)
                if len(pieces) == 1:
                    emit(level, '%s = %s' % (name, pieces[0]))
                else:
                    emit(level, '%s = ' % name)
                    for i, piece in enumerate(pieces):
                        emit(level + 1, piece + (' +' if i < len(pieces) - 1 else ''))
            elif name == 'Lines.Strings':
                emit(level, 'Lines.Strings = (')
                for line in value:
                    emit(level + 1, quote_piece(line))
                out[-1] += ')'
            elif name == 'DisplayFormat':
                emit(level, '%s = %s' % (name, quote_piece(value)))
            else:
                emit(level, '%s = %s' % (name, value))

        def new_name(cls):
            short = cls[3:]
            counters[short] = counters.get(short, 0) + 1
            return short, counters[short]

        def emit_band(level, band):
            short, n = new_name(band.cls)
            emit(level, 'object pp%s%d: %s' % (short, n, band.cls))
            if band.dynamic:
                emit(level + 1, 'PrintHeight = phDynamic')
            emit(level + 1, 'mmBottomOffset = 0')
            emit(level + 1, 'mmHeight = %d' % um(band.height))
            emit(level + 1, 'mmPrintPosition = 0')
            for c in sorted(band.items, key=lambda c: c.order):
                cshort, cn = new_name(c.cls)
                emit(level + 1, 'object pp%s%d: %s' % (cshort, cn, c.cls))
                emit(level + 2, "UserName = '%s%d'" % (cshort, cn))
                for name, value in c.props:
                    if name.startswith('mm') and name not in ('mmHeight', 'mmLeft', 'mmTop', 'mmWidth'):
                        continue
                    prop(level + 2, name, value)
                emit(level + 2, 'BandType = %d' % BAND_TYPE[band.cls])
                if band.group_no is not None:
                    emit(level + 2, 'GroupNo = %d' % band.group_no)
                for name, value in c.props:
                    if name.startswith('mm') and name not in ('mmHeight', 'mmLeft', 'mmTop', 'mmWidth'):
                        prop(level + 2, name, value)
                emit(level + 1, 'end')
            emit(level, 'end')

        left, top, right, bottom = self.margins
        emit(0, 'object TppReport')
        emit(1, 'AutoStop = False')
        emit(1, 'DataPipeline = %s' % PIPE)
        if self.two_pass:
            emit(1, 'PassSetting = psTwoPass')
        emit(1, "PrinterSetup.BinName = 'Default'")
        emit(1, 'PrinterSetup.DocumentName = %s' % quote_piece(self.title))
        emit(1, "PrinterSetup.PaperName = 'A4'")
        emit(1, "PrinterSetup.PrinterName = 'Default'")
        emit(1, 'PrinterSetup.mmMarginBottom = %d' % um(bottom))
        emit(1, 'PrinterSetup.mmMarginLeft = %d' % um(left))
        emit(1, 'PrinterSetup.mmMarginRight = %d' % um(right))
        emit(1, 'PrinterSetup.mmMarginTop = %d' % um(top))
        emit(1, 'PrinterSetup.mmPaperHeight = 297000')
        emit(1, 'PrinterSetup.mmPaperWidth = 210000')
        emit(1, 'PrinterSetup.PaperSize = 9')
        emit(1, 'SaveAsTemplate = True')
        emit(1, 'Template.Format = ftASCII')
        emit(1, 'Units = utMillimeters')
        emit(1, "DeviceType = 'Screen'")
        emit(1, 'mmColumnWidth = 0')
        emit(1, "DataPipelineName = '%s'" % PIPE)
        order = ['TppTitleBand', 'TppHeaderBand', 'TppColumnHeaderBand', 'TppDetailBand',
                 'TppColumnFooterBand', 'TppFooterBand', 'TppSummaryBand']
        for band in sorted(self.bands, key=lambda b: order.index(b.cls)):
            emit_band(1, band)
        for i, g in enumerate(self.groups):
            emit(1, 'object ppGroup%d: TppGroup' % (i + 1))
            emit(2, "BreakName = '%s'" % g.break_name)
            emit(2, 'DataPipeline = %s' % PIPE)
            emit(2, 'KeepTogether = %s' % ('True' if g.keep_together else 'False'))
            if g.new_page:
                emit(2, 'NewPage = True')
            emit(2, 'OutlineSettings.CreateNode = True')
            emit(2, 'ReprintOnSubsequentPage = %s' % ('True' if g.reprint else 'False'))
            if g.reset_page:
                emit(2, 'ResetPageNo = True')
            emit(2, "UserName = 'Group%d'" % (i + 1))
            emit(2, 'mmNewColumnThreshold = 0')
            emit(2, 'mmNewPageThreshold = 0')
            emit(2, "DataPipelineName = '%s'" % PIPE)
            emit_band(2, g.header)
            emit_band(2, g.footer)
            emit(1, 'end')
        emit(0, 'end')
        with open(path, 'w', newline='\n') as f:
            f.write('\n'.join(out) + '\n')
