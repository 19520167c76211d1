#!/usr/bin/env bash
# Speed and memory figures of the Query and of ShowDlg on generated ledgers,
# embedded and through a private Firebird server on 127.0.0.1.
#
#   scripts/bench.sh [ROWS...]      default: 100000 1000000 10000000
#
# For every ROWS two kinds of ledger: five years of entries (ROWS/60 a month),
# with both indexes and with none; and one with 10000 rows a month
# (BENCH_PER_MONTH) however many months that takes, to see how the cost
# follows the month rather than the table. Ledgers are kept in BENCH_DIR
# (default build/bench-data) and reused; the report goes to stdout and to
# BENCH_DIR/report.txt. BENCH_SERVER=no leaves the server out; BENCH_RUNS sets
# the runs per figure (default 9; 3 for ledgers of 10,000,000 rows or more,
# where one plain-form Query takes half a minute).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velmora-bench velmora-bench-dialog

data=$(realpath -m "${BENCH_DIR:-$build/bench-data}")
per_month=${BENCH_PER_MONTH:-10000}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000 10000000)
bench=$build/bench/velmora-bench
bench_dialog=$build/bench/velmora-bench-dialog
report=$data/report.txt

# Everything that opens the ledgers embedded shares this lock folder.
export FIREBIRD_LOCK=$data/lock
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$data/config
unset ISC_USER ISC_PASSWORD
mkdir -p "$FIREBIRD_LOCK" "$data/ledgers"
: >"$report"

say() { echo "$*" | tee -a "$report"; }

# ledger NAME MAKE-LEDGER-OPTIONS...: made once, kept for later runs.
ledger() {
  local name=$1 file=$data/ledgers/$1.fdb
  shift
  if [ ! -f "$file.done" ]; then
    bash "$here/tools/make-ledger.sh" "$@" "$file" | tee -a "$report"
    touch "$file.done"
  fi
}

# An indexed copy of a ledger without indexes: the same rows, only the index differs.
indexed_copy() {
  local from=$data/ledgers/$1.fdb to=$data/ledgers/$2.fdb
  if [ ! -f "$to.done" ]; then
    cp "$from" "$to"
    local start=$(date +%s%N)
    bash "$here/tools/make-ledger.sh" --index on "$to"
    say "indexes on $2: $(( ($(date +%s%N) - start) / 1000000 )) ms"
    touch "$to.done"
  fi
}

runs_for() { if [ -n "${BENCH_RUNS:-}" ]; then echo "$BENCH_RUNS"; elif [ "$1" -ge 10000000 ]; then echo 3; else echo 9; fi; }

names=()
for n in "${sizes[@]}"; do
  ledger "years-$n-none" -n "$n" --no-index
  indexed_copy "years-$n-none" "years-$n-indexed"
  ledger "month-$n-indexed" -n "$n" --per-month "$per_month"
  names+=("years-$n-indexed" "years-$n-none" "month-$n-indexed")
done

# query WHERE NAME DATABASE [PASSWORD [VELMORA-BENCH-OPTIONS...]]
query() {
  local where=$1 name=$2 database=$3 password=${4:-} rows plain=yes
  shift 4 || shift $#
  rows=${name#*-}
  rows=${rows%%-*}
  # The month ledgers are there for the Query's growth only.
  [[ $name == month-* ]] && plain=no
  bash "$here/scripts/write-config.sh" "$XDG_CONFIG_HOME/Velmora" "$database" sysdba "$password"
  "$bench" query --runs "$(runs_for "$rows")" --plain "$plain" --tag "$where $name" "$@" 2>/dev/null | tee -a "$report"
}

# detail WHERE NAME DATABASE [PASSWORD [VELMORA-BENCH-OPTIONS...]]: the
# detail window's two statements.
detail() {
  local where=$1 name=$2 database=$3 password=${4:-}
  shift 4 || shift $#
  bash "$here/scripts/write-config.sh" "$XDG_CONFIG_HOME/Velmora" "$database" sysdba "$password"
  "$bench" detail --runs "${BENCH_DETAIL_RUNS:-15}" --tag "$where $name" "$@" 2>/dev/null | tee -a "$report"
}

dialogs() {
  local where=$1 database=$2 password=${3:-} i
  bash "$here/scripts/write-config.sh" "$XDG_CONFIG_HOME/Velmora" "$database" sysdba "$password"
  for i in 1 2 3 4 5; do
    "$bench_dialog" dialog --cycles 50 --tag "$where run $i" 2>/dev/null | tee -a "$report"
  done
}

say "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(free -g | awk '/^Mem:/ {print $2}') GB memory; $(uname -sr)"
say "Firebird: $(isql-fb -z -q </dev/null 2>&1 | head -1)"

for name in "${names[@]}"; do
  query embedded "$name" "$data/ledgers/$name.fdb"
  if [[ $name == years-*-indexed ]]; then detail embedded "$name" "$data/ledgers/$name.fdb"; fi
done
# ShowDlg on the five-year million-row ledger (or the largest one asked for).
dialog_ledger=years-${sizes[0]}-indexed
for n in "${sizes[@]}"; do [ "$n" = 1000000 ] && dialog_ledger=years-$n-indexed; done
dialogs embedded "$data/ledgers/$dialog_ledger.fdb"

if [ "${BENCH_SERVER:-yes}" = yes ]; then
  server=$data/server
  port=${BENCH_PORT:-30571}
  password=bench$RANDOM$RANDOM
  bash "$here/tests/support/fbserver.sh" start "$server" "$port" "$password" >/dev/null
  trap 'bash "$here/tests/support/fbserver.sh" stop "$server"' EXIT
  for name in "${names[@]}"; do
    query server "$name" "127.0.0.1/$port:$data/ledgers/$name.fdb" "$password"
    if [[ $name == years-*-indexed ]]; then detail server "$name" "127.0.0.1/$port:$data/ledgers/$name.fdb" "$password"; fi
  done
  dialogs server "127.0.0.1/$port:$data/ledgers/$dialog_ledger.fdb" "$password"
  # A slow link: a relay that holds every message back 20 or 50 ms each way.
  for delay in 20 50; do
    BENCH_RUNS=${BENCH_RUNS:-5} query "server +${delay}ms" "$dialog_ledger" \
      "127.0.0.1/$port:$data/ledgers/$dialog_ledger.fdb" "$password" --delay "$delay" --plain no
  done
  for delay in 0 20; do
    BENCH_DETAIL_RUNS=5 detail "server +${delay}ms" "$dialog_ledger" \
      "127.0.0.1/$port:$data/ledgers/$dialog_ledger.fdb" "$password" --delay "$delay"
  done
fi

# One table of the main figures.
{
  echo
  echo "| where, ledger | rows | rows in month | Query ms | five statements ms | Query/five | plain form ms | opens |"
  echo "|---|---|---|---|---|---|---|---|"
  awk -F'|' '/^SUMMARY query/ && $15 < 0 {
      plain = ($13 > 0) ? sprintf("%.1f", $13) : "-"
      printf "| %s | %d | %d | %.1f [%.1f..%.1f] | %.1f [%.1f..%.1f] | %.2f | %s | %d |\n", $2, $3, $4, $6, $7, $8, $9, $10, $11, $12, plain, $14 }' "$report"
  echo
  echo "| slow link, ledger | round trips: first Query (with connection) | Query | five statements | Query ms | five statements ms |"
  echo "|---|---|---|---|---|---|"
  awk -F'|' '/^SUMMARY query/ && $15 >= 0 {
      printf "| %s | %d | %d | %d | %.1f [%.1f..%.1f] | %.1f [%.1f..%.1f] |\n", $2, $16, $17, $18, $6, $7, $8, $9, $10, $11 }' "$report"
  echo
  echo "| detail window, ledger | accounts ms | twelve months ms | accounts in the class | Qt's driver: accounts ms | twelve months ms | Query ms | opens |"
  echo "|---|---|---|---|---|---|---|---|"
  awk -F'|' '/^SUMMARY detail/ {
      printf "| %s | %.1f [%.1f..%.1f] | %.1f [%.1f..%.1f] | %d | %.1f [%.1f..%.1f] | %.1f [%.1f..%.1f] | %.1f [%.1f..%.1f] | %d |\n",
        $2, $3, $4, $5, $6, $7, $8, $9, $14, $15, $16, $17, $18, $19, $11, $12, $13, $10 }' "$report"
  echo
  echo "| detail behind the relay, ledger | round trips: accounts | twelve months | Qt's driver: accounts | twelve months | accounts ms | twelve months ms |"
  echo "|---|---|---|---|---|---|---|"
  awk -F'|' '/^SUMMARY detail/ && $20 >= 0 {
      printf "| %s | %d | %d | %d | %d | %.1f | %.1f |\n", $2, $21, $22, $23, $24, $3, $6 }' "$report"
  echo
  echo "| ShowDlg | first call ms | later calls ms | MB after 1 | MB after 50 | growth MB |"
  echo "|---|---|---|---|---|---|"
  awk -F'|' '/^SUMMARY dialog/ {
      printf "| %s | %.1f | %.1f [%.1f..%.1f] | %.1f | %.1f | %.2f |\n", $2, $3, $4, $5, $6, $7, $8, $8 - $7 }' "$report"
} | tee -a "$report"
