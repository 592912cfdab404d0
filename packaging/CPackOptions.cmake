# SPDX-License-Identifier: MIT
# Read by cpack itself. Each package's description starts with its own synopsis line; the
# project's one-line summary would otherwise be put in front of all three.
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
