#!/usr/bin/env bash
# The checker that the PulseAudio window test relies on (tests/sound_at_server.py), on small
# made-up recordings: each fault it is there to catch fails, what a healthy server gives passes.
set -euo pipefail
exec python3 "$(dirname "$0")/sound_at_server_test.py"
