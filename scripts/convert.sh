#!/usr/bin/env bash
# The main job: convert an .ovx archive document into XML.
set -euo pipefail
echo "OVXToXML is not built yet: this command will convert an .ovx archive document into one XML file." >&2
exit 2
