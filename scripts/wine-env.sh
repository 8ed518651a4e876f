# The wine environment the scripts run the Windows build in, sourced with
# $top set to the tree: no debug output, no .NET or browser engine (which
# skips their install prompts in a new prefix), the tree's own prefix
# build/wineprefix unless WINEPREFIX names another, made on first use.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX=${WINEPREFIX:-$top/build/wineprefix}
wineboot -i >/dev/null 2>&1 || true
