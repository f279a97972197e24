#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fetches Debian's own source of the qt6-base the host has, once, into the
# cache outside the repository, and prints its folder on the last line:
#   ${XDG_CACHE_HOME:-~/.cache}/kelvarin/src/qt6-base-<version>
# The Windows and the web builds of Qt both start from it.
#
# 'apt-get source' runs through a sources list, package lists and archive
# cache of our own, so that the system's apt setup stays as it is. The
# list's 'deb-src' lines are derived from the machine's own apt sources (the
# entries of this Debian release, whatever mirror they name), so that the
# fetch works wherever apt works and no host is written here.
# Usage: tools/qt-source.sh
set -euo pipefail

version="$(dpkg-query -W -f='${Version}' qt6-base-dev)" # e.g. 6.4.2+dfsg-10
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelvarin"
src="$cache/src/qt6-base-$version"
if [ -d "$src" ]; then
    echo "$src"
    exit 0
fi

log() { echo "qt-source: $*" >&2; }

# The release's code name: the suites taken are it and its -updates,
# -security and the like, and no other repository's.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$codename" ] || { log "no VERSION_CODENAME in /etc/os-release"; exit 1; }

# Writes one 'deb-src' line per entry of the machine's apt sources whose
# suite is this release's, in both of apt's formats: one-line *.list files
# and deb822 *.sources files (an entry there may have several URIs and
# suites, and 'Enabled: no').
derive_sources() {
    local etc="${APT_ETC:-/etc/apt}" file
    for file in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk -v rel="$codename" '
            /^[ \t]*deb[ \t]/ {
                sub(/^[ \t]*deb[ \t]+/, "")
                opts = ""
                if ($0 ~ /^\[/) { opts = substr($0, 1, index($0, "]")); sub(/^\[[^]]*\][ \t]*/, "") }
                n = split($0, f, /[ \t]+/)
                if (f[2] !~ ("^" rel "(-[a-z]+)?$")) next
                line = "deb-src " (opts == "" ? "" : opts " ") f[1] " " f[2]
                for (i = 3; i <= n; i++) line = line " " f[i]
                print line
            }' "$file"
    done
    for file in "$etc"/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v rel="$codename" '
            function flush(   nu, ns, u, s, i, j, opts) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
                    opts = (signed == "" ? "" : "[signed-by=" signed "] ")
                    nu = split(uris, u, / +/); ns = split(suites, s, / +/)
                    for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
                        if (s[j] ~ ("^" rel "(-[a-z]+)?$"))
                            print "deb-src " opts u[i] " " s[j] " " comps
                }
                types = uris = suites = comps = signed = enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key)
                val = $0; sub(/^[^:]*:[ \t]*/, "", val); gsub(/[ \t]+/, " ", val)
                if (key == "types") types = val
                else if (key == "uris") uris = val
                else if (key == "suites") suites = val
                else if (key == "components") comps = val
                else if (key == "signed-by") signed = val
                else if (key == "enabled") enabled = tolower(val)
            }
            END { flush() }' "$file"
    done
}

if [ "${1:-}" = "--sources" ]; then # for checking what would be asked for
    derive_sources
    exit 0
fi

log "fetching Debian's source of qt6-base $version"
apt="$cache/apt"
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$cache/src"
derive_sources | sort -u >"$apt/sources.list"
[ -s "$apt/sources.list" ] || { log "the machine's apt sources name no $codename suite"; exit 1; }
aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o "Dir::Cache::archives=$apt/archives"
    -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
apt-get "${aptopts[@]}" update -qq
tmp="$(mktemp -d "$cache/src/fetch.XXXXXX")"
(cd "$tmp" && apt-get "${aptopts[@]}" source -qq "qt6-base=$version" >&2)
rm -rf "$src"
mv "$tmp/qt6-base-${version%-*}" "$src"
rm -rf "$tmp"
echo "$src"
