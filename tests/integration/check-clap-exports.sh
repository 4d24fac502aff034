#!/usr/bin/env bash
# The CLAP module must export clap_entry and nothing else.
set -euo pipefail

module="$1"
exported="$(nm -D --defined-only "$module" | awk '{ print $3 }')"

if [ "$exported" != "clap_entry" ]; then
    echo "expected clap_entry as the only exported symbol of $module, found:"
    echo "$exported"
    exit 1
fi
