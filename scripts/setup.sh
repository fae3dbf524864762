#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed
# (clang builds the fuzz targets; numpy is the peer of bench/side_by_side.py;
# the Python packages are what the golden-table generators import; GNU time
# measures the peak memory of the side-by-side benchmarks; ghostscript,
# qpdf, poppler and libwmf are the independent readers of the PostScript,
# PDF and metafiles the engine writes, with the URW fonts whose metrics the
# PDF width tables are made from; the data-transfer back-ends' libraries,
# the independent writers and readers of the import tests' fixtures (libwps
# the reader of the Lotus and Quattro worksheets exportData writes), and the
# Hershey glyphs that scripts/make_font_roman.py makes the stroked font of;
# the PostgreSQL server and its ODBC driver that the database tests reach,
# through a server of their own that scripts/pg-test-server starts; valgrind
# counts the instructions of the tests whose cost must grow linearly).
# As root it installs what is missing; otherwise it prints the exact
# apt-get line and fails, so nothing is half-installed behind the user's back.
set -eu

packages=(build-essential cmake ninja-build libgtest-dev libgmock-dev
          libbenchmark-dev libblas-dev liblapack-dev libopenblas-dev
          libf2c2-dev gfortran clang libclang-rt-14-dev
          python3 python3-numpy python3-scipy python3-mpmath python3-pandas
          python3-statsmodels python3-sklearn python3-patsy time ghostscript
          qpdf poppler-utils libwmf-bin fonts-urw-base35 hp2xx groff
          libreadstat-dev libfreexl-dev libshp-dev libmatio-dev pxlib-dev
          mdbtools-dev unixodbc-dev odbcinst libsqliteodbc tdsodbc readstat
          python3-xlwt python3-xlrd python3-dbf hershey-fonts-data
          postgresql odbc-postgresql libwps-tools valgrind)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "kelb: missing packages; run as root:" >&2
  echo "  $line" >&2
  exit 1
fi
echo "kelb: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$line
