#!/bin/sh
# Installs the Debian packages the tests need, when any is missing.
# Each tool that needs more adds its packages to PACKAGES.
set -e
PACKAGES="g++ cmake libgtest-dev"
# vork-batch and its tests: the script, GNU parallel, a one-node Slurm cluster, strace (to stop
# a gather part way), setpriv (util-linux: vork ends with vork-batch).
PACKAGES="$PACKAGES python3 parallel slurm-wlm munge procps strace util-linux"
# vork-export (NetCDF; HDF5, through which it stores its chunks; zlib, whose reader its tests check
# the chunks with; the readers its tests check the file with) and vork-plot.
PACKAGES="$PACKAGES libnetcdf-dev libhdf5-dev zlib1g-dev netcdf-bin python3-netcdf4 python3-matplotlib"
# The readers vork-export's files are checked with: CDO, NCO, xarray, pandas, R's ncdf4.
PACKAGES="$PACKAGES cdo nco python3-xarray python3-pandas r-cran-ncdf4"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
