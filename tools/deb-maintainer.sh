#!/usr/bin/env bash
# Prints who builds the Debian packages, as "Full Name <address>", for their
# Maintainer field and changelog entry. Found as Debian's own tools find it
# (debchange): DEBFULLNAME and DEBEMAIL, where DEBEMAIL may be "Name <address>"
# too and DEBFULLNAME then still wins for the name; failing those, git's
# user.name and user.email for SOURCEDIR (by default this tree). A name or an
# address is taken from each in turn, so DEBEMAIL with git's user.name is fine.
# Without either, it says what to set on standard error and exits with 1.
# Usage: tools/deb-maintainer.sh [SOURCEDIR]
set -eu
src=${1:-$(cd "$(dirname "$0")/.." && pwd)}
me=tools/deb-maintainer.sh

# Spaces around a part are no part of it, and a part of spaces alone is none.
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; printf '%s' "${s%"${s##*[![:space:]]}"}"; }
name=$(trim "${DEBFULLNAME:-}") address=$(trim "${DEBEMAIL:-}")
# DEBEMAIL="Name <address>": the name is used only without DEBFULLNAME.
if [[ $address =~ ^(.*[^[:space:]])?[[:space:]]*\<([^<>]*)\>$ ]]; then
  address=$(trim "${BASH_REMATCH[2]}")
  [ -n "$name" ] || name=$(trim "${BASH_REMATCH[1]}")
fi
git_config() { command -v git >/dev/null && trim "$(git -C "$src" config --get "$1" 2>/dev/null)" || true; }
[ -n "$name" ] || name=$(git_config user.name)
[ -n "$address" ] || address=$(git_config user.email)

if [ -z "$name" ] || [ -z "$address" ]; then
  missing=
  [ -n "$name" ] || missing="the name"
  [ -n "$address" ] || missing="${missing:+$missing and }the address"
  cat >&2 <<MSG
$me: the Debian packages name the person who builds them, as their Maintainer
and in their changelog, but $missing could not be found. Set DEBFULLNAME and
DEBEMAIL, as for Debian's own tools:
  export DEBFULLNAME="Your Name" DEBEMAIL="you@your.domain"
or DEBEMAIL="Your Name <you@your.domain>" alone, or set git's user.name and
user.email (git config user.name "Your Name"; git config user.email you@your.domain).
MSG
  exit 1
fi
# What Debian's Maintainer field takes, and what a plain mistake breaks.
if [[ $name == *[\<\>@]* || $name =~ [[:cntrl:]] ]]; then
  echo "$me: the name \"$name\" cannot stand in a Maintainer field (no <, > or @); set DEBFULLNAME." >&2
  exit 1
fi
if ! [[ $address =~ ^[^[:space:]\<\>@]+@[^[:space:]\<\>@]+\.[^[:space:]\<\>@.]+$ ]]; then
  echo "$me: \"$address\" is not an e-mail address (user@domain); set DEBEMAIL." >&2
  exit 1
fi
printf '%s <%s>\n' "$name" "$address"
