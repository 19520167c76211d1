#!/usr/bin/env bash
# Generates a large ACC_MAST ledger for speed measurements, on the server
# side (one EXECUTE BLOCK, one transaction), so a million rows take seconds.
#
#   make-ledger.sh [options] DATABASE
#     -n ROWS           rows to generate (default 1000000)
#     --per-month ROWS  rows in every month; the ledger spans as many months
#                       as it takes (the first month gets the remainder when
#                       ROWS does not divide -n). Default: N/60 rounded up,
#                       i.e. five years.
#     --last YYYY/MM    the ledger's last month (default 2025/12); months run
#                       back from there
#     --no-index        no index on ACC_DATE nor on ACC_NO
#     --shuffle         months in random order instead of the order a ledger
#                       is written in (worst case for the index: a month's
#                       rows scattered over the whole file)
#     --seed S          seed of the pseudo-random values (default 1)
#     --server PREFIX   create the database through a server, e.g.
#                       "127.0.0.1/3050:" (password in ISC_PASSWORD)
#
#   make-ledger.sh --index on|off DATABASE
#     adds or drops both indexes of an existing ledger.
#
# Every month gets the same number of rows, spread over all five account
# classes (first digit 4..8) and a few thousand account numbers, days 1..28.
# Embedded use needs FIREBIRD_LOCK naming the lock folder that every later
# user of the file uses too.
set -euo pipefail

prog=${0##*/}
die() { echo "$prog: $*" >&2; exit 1; }

rows=1000000 per_month= last=2025/12 index=on shuffle=0 seed=1 server= set_index=
while [ $# -gt 1 ]; do
  case $1 in
    -n) rows=$2; shift 2 ;;
    --per-month) per_month=$2; shift 2 ;;
    --last) last=$2; shift 2 ;;
    --no-index) index=off; shift ;;
    --shuffle) shuffle=1; shift ;;
    --seed) seed=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    --index) set_index=$2; shift 2 ;;
    *) die "unknown option $1" ;;
  esac
done
[ $# -eq 1 ] || die "usage: $prog [options] DATABASE (see the head of this script)"
db=$(realpath -m "$1")
target=$server$db
auth=(-u SYSDBA)
[ -n "${ISC_PASSWORD:-}" ] && auth+=(-p "$ISC_PASSWORD")

isql() { isql-fb -q -b "${auth[@]}" "$@"; }

index_sql() {
  if [ "$1" = on ]; then
    echo "CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);"
    echo "CREATE INDEX ACC_MAST_NO ON ACC_MAST (ACC_NO);"
  else
    echo "DROP INDEX ACC_MAST_DATE;"
    echo "DROP INDEX ACC_MAST_NO;"
  fi
  echo "COMMIT;"
}

if [ -n "$set_index" ]; then
  case $set_index in on | off) ;; *) die "--index takes on or off" ;; esac
  index_sql "$set_index" | isql "$target"
  exit 0
fi

[[ $rows =~ ^[1-9][0-9]*$ ]] || die "bad row count '$rows'"
[ -n "$per_month" ] || per_month=$(( (rows + 59) / 60 ))
[[ $per_month =~ ^[1-9][0-9]*$ ]] || die "bad --per-month '$per_month'"
[[ $last =~ ^([0-9]{4})/([0-9]{2})$ ]] || die "bad --last '$last' (YYYY/MM)"
last_index=$((10#${BASH_REMATCH[1]} * 12 + 10#${BASH_REMATCH[2]} - 1))
months=$(((rows + per_month - 1) / per_month))
first_index=$((last_index - months + 1))
[ "$first_index" -ge 0 ] || die "$months months do not fit before $last"

[ -z "$server" ] && mkdir -p "$(dirname "$db")"
[ -z "$server" ] && rm -f "$db"

start=$(date +%s%N)
{
  echo "CREATE DATABASE '$target' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;"
  cat "$(dirname "$0")/../scripts/acc-mast.sql"
  cat <<SQL
COMMIT;
SET TERM ^;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
  DECLARE m INTEGER;
  DECLARE d INTEGER;
  DECLARE k INTEGER;
  DECLARE acc VARCHAR(8);
  -- Park-Miller generator: the same seed gives the same ledger.
  DECLARE r BIGINT = $seed;
BEGIN
  WHILE (i < $rows) DO
  BEGIN
    r = MOD(r * 48271, 2147483647);
    IF ($shuffle = 1) THEN
      m = $first_index + MOD(r, $months);
    ELSE
      m = $last_index - ($rows - 1 - i) / $per_month;
    r = MOD(r * 48271, 2147483647);
    d = 1 + MOD(r, 28);
    r = MOD(r * 48271, 2147483647);
    k = MOD(r, 5000);
    -- Class 4..8, then a three-digit account; a quarter carry a sub-account.
    acc = (4 + MOD(k, 5)) || LPAD(1 + k / 5, 3, '0');
    IF (MOD(r / 5000, 4) = 0) THEN
      acc = acc || '-' || LPAD(MOD(r / 20000, 100), 2, '0');
    r = MOD(r * 48271, 2147483647);
    INSERT INTO ACC_MAST (ACC_SEQ, ACC_DATE, ACC_NO, ACC_MEMO, R_AMOUNT)
    VALUES (:i + 1,
            LPAD(:m / 12, 4, '0') || '/' || LPAD(MOD(:m, 12) + 1, 2, '0') || '/' || LPAD(:d, 2, '0'),
            :acc,
            'Voucher ' || (:i + 1),
            (MOD(:r, 2000000) - 100000) / 100.00);
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
SQL
  [ "$index" = on ] && index_sql on
  true
} | isql -ch UTF8
ms=$((($(date +%s%N) - start) / 1000000))
printf '%s: %s rows, %s per month over %s months (%s..%s), index %s, %d.%03d s\n' "$prog" "$rows" "$per_month" \
  "$months" "$(printf '%04d/%02d' $((first_index / 12)) $((first_index % 12 + 1)))" "$last" "$index" \
  $((ms / 1000)) $((ms % 1000))
