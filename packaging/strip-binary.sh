#!/bin/sh
# The strip `cmake --install --strip` and CPack run: as Debian strips, the compiler's version notes
# (.comment, .note) go with the symbols.
exec strip --remove-section=.comment --remove-section=.note "$@"
