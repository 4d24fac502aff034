#!/usr/bin/env bash
# Runs scripts/install-dependencies.sh against stand-ins for id, sudo, apt-get and
# dpkg-query: as a user it goes through sudo (which, like the real one, passes on no
# environment), as root straight to apt-get; either way the package lists are updated
# before anything is installed, the install never waits for questions, and a second run
# on a machine that has everything installs nothing.
set -euo pipefail

script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fakes="$work/bin"
log="$work/apt.log"
mkdir -p "$fakes"

cat > "$fakes/id" <<FAKE
#!/bin/sh
echo "\$(cat '$work/uid')"
FAKE
cat > "$fakes/sudo" <<FAKE
#!/bin/sh
exec env -i PATH="\$PATH" SUDO_USER=tester "\$@"
FAKE
cat > "$fakes/apt-get" <<FAKE
#!/bin/sh
echo "apt-get \$* | frontend=\${DEBIAN_FRONTEND:-unset} | \${SUDO_USER:+through sudo}" >> '$log'
FAKE
cat > "$fakes/dpkg-query" <<FAKE
#!/bin/sh
[ -f '$work/installed' ] || exit 1
case "\$3" in
    fonts-unifont) echo 'install ok installed|1:15.0.01-2' ;;
    *) echo 'install ok installed|1.0' ;;
esac
FAKE
cat > "$fakes/npm" <<FAKE
#!/bin/sh
echo "npm \$*" >> '$log'
exit 1
FAKE
chmod +x "$fakes"/*

run_script() {
    : > "$log"
    PATH="$fakes:$PATH" PULSOTROPE_BUILD_DIR="$work/build" bash "$script" > "$work/out" 2>&1 \
        || { echo "install-dependencies.sh failed:"; cat "$work/out"; exit 1; }
}

expect_line() {   # line number, pattern
    if ! sed -n "$1p" "$log" | grep -q -- "$2"; then
        echo "apt.log line $1 should match '$2':"
        cat "$log"
        exit 1
    fi
}

for uid in 1000 0; do
    echo "$uid" > "$work/uid"
    rm -f "$work/installed"
    run_script

    if [ "$uid" = 0 ]; then via='| $'; else via='| through sudo$'; fi
    expect_line 1 "^apt-get update | .*$via"
    expect_line 2 "^apt-get install -y --no-install-recommends .* | frontend=noninteractive $via"
    expect_line 2 " fonts-unifont=1:15.0.01-2 "
    [ "$(wc -l < "$log")" -eq 2 ] || { echo "expected two apt-get calls:"; cat "$log"; exit 1; }

    touch "$work/installed"
    run_script
    [ ! -s "$log" ] || { echo "a second run should install nothing:"; cat "$log"; exit 1; }
done

echo "install-dependencies.sh: as a user and as root, twice: ok"
