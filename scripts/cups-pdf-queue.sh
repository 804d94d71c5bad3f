#!/usr/bin/env bash
# Sets up a CUPS print server with a queue that writes every job as a PDF
# file, for testing the printer device against a real server. Run as root;
# works without systemd (starts cupsd itself).
#
#   scripts/cups-pdf-queue.sh          install, configure, start, add the queue
#   scripts/cups-pdf-queue.sh stop     stop the cupsd this script started
#
# The queue is TiskformPDF (TISKFORM_TEST_PRINTER overrides); its files land
# in /var/spool/cups-pdf/tiskform (TISKFORM_TEST_PRINTER_OUT overrides), named
# after the job's title; TiskformPDFRejecting refuses every job, and
# TiskformPDFTrays has trays, duplex and margins for the print dialog. paint_test's
# PrintsThroughCups and CupsRefusalIsAnError use them.
set -euo pipefail

queue=${TISKFORM_TEST_PRINTER:-TiskformPDF}
out=${TISKFORM_TEST_PRINTER_OUT:-/var/spool/cups-pdf/tiskform}
pidfile=/run/cups/tiskform-cupsd.pid

if [ "${1:-}" = stop ]; then
  if [ -f "$pidfile" ]; then
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
  fi
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "cups-pdf-queue.sh: run as root" >&2
  exit 1
fi

packages=(cups cups-client printer-driver-cups-pdf poppler-utils)
. "$(dirname "$0")/packages.sh"
install_packages "${packages[@]}"

# cups-pdf: every job into one folder, whoever sends it; a job number after
# the title so that equal titles do not overwrite each other.
conf=/etc/cups/cups-pdf.conf
set_conf() {
  sed -i "/^$1[[:space:]]/d" "$conf"
  echo "$1 $2" >>"$conf"
}
set_conf Out "$out"
set_conf AnonDirName "$out"
set_conf Label 2
set_conf UserUMask 0022
set_conf AnonUMask 0022
mkdir -p "$out"
chmod 1777 "$out"

running() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }
if ! running; then
  mkdir -p /run/cups /var/log/cups
  nohup /usr/sbin/cupsd -f >/var/log/cups/tiskform-cupsd.log 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 50); do
    running && break
    sleep 0.2
  done
  running || { echo "cups-pdf-queue.sh: cupsd did not start" >&2; exit 1; }
fi

if ! lpstat -p "$queue" >/dev/null 2>&1; then
  lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
    -D "Tiskform test queue: PDF files in $out"
fi
cupsenable "$queue"
cupsaccept "$queue"
# A second queue that refuses every job, for the error path.
if ! lpstat -p "${queue}Rejecting" >/dev/null 2>&1; then
  lpadmin -p "${queue}Rejecting" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
    -D "Tiskform test queue that rejects jobs"
fi
cupsenable "${queue}Rejecting"
cupsreject -r "rejects jobs for the tests" "${queue}Rejecting"
# A queue of a laser printer with trays, two-sided printing and unprintable
# margins, for the print dialog's options; it refuses jobs (its driver's
# output is no PDF).
if ! lpstat -p "${queue}Trays" >/dev/null 2>&1; then
  lpadmin -p "${queue}Trays" -E -v cups-pdf:/ -m drv:///sample.drv/laserjet.ppd \
    -o Option1=True -D "Tiskform test queue with trays and margins"
fi
cupsenable "${queue}Trays"
cupsreject -r "only for the print dialog's options" "${queue}Trays"
# A machine with no default printer gets this one, so that printing to the
# default printer can be tried too.
lpstat -d 2>/dev/null | grep -q "system default destination:" || lpadmin -d "$queue"
echo "CUPS queue $queue ready; its PDF files go to $out"
