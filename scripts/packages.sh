# Sourced by the scripts: install_packages P... installs the Debian packages
# of the list that are not installed yet (as root; apt-get).
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# What scripts/package.sh needs besides the build: Debian's build flags,
# shared-library dependencies and package checks, and man for the pages.
packaging_packages=(dpkg-dev lintian man-db file)
