#!/usr/bin/env bash
# scripts/check-layers over small trees: each case adds one include to a tree
# that passes, and says whether the check must refuse it.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that passes: one file per folder, each including only what it may.
base() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree" && cd "$work/tree" || exit 1
  mkdir -p engine/services engine/core engine/store engine/anim engine/data \
    game/low game/high content app tests
  printf 'set(SP_GAME_ORDER low high)\n#   known: game/low/Old.cpp -> game/high/High.h\n' >game/CMakeLists.txt
  echo '#pragma once' >engine/services/Audio.h
  echo '#include "engine/services/Audio.h"' >engine/core/Engine.h
  echo '#include "engine/core/Engine.h"' >engine/store/Store.h
  echo '#include "engine/store/Store.h"' >engine/anim/Clip.h
  echo '#include "engine/anim/Clip.h"' >engine/data/Reader.cpp
  echo '#include "engine/data/Reader.h"' >game/low/Low.h
  echo '#include "game/low/Low.h"' >game/high/High.h
  echo '#include "game/high/High.h"' >game/low/Old.cpp
  echo '#include "game/high/High.h"' >content/Components.cpp
  echo '#include "content/Components.h"' >app/Boot.cpp
  echo '#include "app/Boot.h"' >tests/BootTest.cpp
}

# file | include | refused (1) or allowed (0)
cases=(
  "engine/core/Engine.cpp|game/high/High.h|1"
  "engine/core/Engine.h|engine/store/Store.h|1"
  "engine/services/Audio.cpp|engine/core/Engine.h|1"
  "engine/anim/Animator.cpp|engine/data/Reader.h|1"
  "engine/anim/Animator.cpp|engine/nav/Mesh.h|1"
  "engine/store/Store.cpp|engine/core/Log.h|0"
  "game/low/Low.cpp|game/high/High.h|1"
  "game/high/High.cpp|game/low/Low.h|0"
  "game/extra/New.cpp|engine/core/Engine.h|1"
  "game/high/High.cpp|content/Components.h|1"
  "content/Components.cpp|app/Boot.h|1"
  "app/Boot.cpp|tests/Helper.h|1"
  "app/frontend/Draw.cpp|engine/core/Engine.h|0"
)

failures=0
base
if ! out=$("$check" "$work/tree" 2>&1); then
  echo "the base tree should pass: $out"
  failures=$((failures + 1))
fi
for c in "${cases[@]}"; do
  IFS='|' read -r file include refused <<<"$c"
  base
  mkdir -p "$(dirname "$file")"
  echo "#include \"$include\"" >>"$file"
  out=$("$check" "$work/tree" 2>&1)
  status=$?
  if [ "$refused" = 1 ] && { [ $status -eq 0 ] || ! grep -qF "$file" <<<"$out"; }; then
    echo "FAIL: $file including $include should be refused, naming the file; got: $out"
    failures=$((failures + 1))
  elif [ "$refused" = 0 ] && [ $status -ne 0 ]; then
    echo "FAIL: $file including $include should pass; got: $out"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "check-layers: ${#cases[@]} cases as expected"
exit $((failures > 0))
