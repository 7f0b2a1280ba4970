#!/usr/bin/env bash
# No coverage tooling offline: merging and reporting do nothing.
exit 0
