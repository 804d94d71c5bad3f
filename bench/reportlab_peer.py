#!/usr/bin/python3
"""ReportLab, the usual choice for PDF forms in Python, drawing the same
words at the same places as a PDF of ours: reads the words of PDF with
their boxes (pdftotext -bbox) and draws each in Liberation Sans (subset,
as ReportLab embeds TrueType faces) at the size its box gives. Only the
drawing and the saving are timed; prints "PAGES SECONDS PAGES_PER_SECOND".

usage: reportlab_peer.py OURS.pdf OUT.pdf
"""
import re
import subprocess
import sys
import time
from html import unescape

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FACE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
# Liberation Sans: a line's box is ascent + descent = 1.149 em, of which
# 0.212 below the baseline.
BOX_EMS, DESCENT_EMS = 1.149, 0.212


def read_pages(path):
    text = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, check=True,
                          text=True).stdout
    pages = []
    for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', text, re.S):
        words = [(float(x0), float(y0), float(x1), float(y1), unescape(w))
                 for x0, y0, x1, y1, w in re.findall(
                     r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>',
                     page.group(3))]
        pages.append((float(page.group(1)), float(page.group(2)), words))
    return pages


def main():
    pages = read_pages(sys.argv[1])
    pdfmetrics.registerFont(TTFont("LiberationSans", FACE))
    start = time.perf_counter()
    c = canvas.Canvas(sys.argv[2])
    for width, height, words in pages:
        c.setPageSize((width, height))
        for x0, y0, x1, y1, word in words:
            size = max(1.0, (y1 - y0) / BOX_EMS)
            c.setFont("LiberationSans", size)
            c.drawString(x0, height - y1 + DESCENT_EMS * size, word)
        c.showPage()
    c.save()
    seconds = time.perf_counter() - start
    print(len(pages), round(seconds, 3), round(len(pages) / seconds, 1))


if __name__ == "__main__":
    main()
