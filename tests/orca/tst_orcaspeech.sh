#!/usr/bin/env bash
# What Orca says while the window is used by keys only: a finished Query is
# heard without the keyboard moving, from a box, the button and the grid; a
# Query from the grid leaves the row where it was; the detail window starts
# on its first account, its chart is reached with Ctrl+Tab and Esc comes
# back to the row; an empty month and a failed Query are said as such; no
# object of the window that Orca can reach is without a name.
# Usage: tst_orcaspeech.sh VELMORA-HOST SOURCE-DIR
set -euo pipefail
host=$1
source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/orca-session.sh"

title='月營收費用分析圖'

orca_start

export FIREBIRD_LOCK=$orca_work/firebird-lock
mkdir -p "$FIREBIRD_LOCK"
bash "$source_dir/scripts/make-sample-ledger.sh" "$orca_work/ledger.fdb" >/dev/null
bash "$source_dir/scripts/write-config.sh" "$orca_work/config/Velmora" "$orca_work/ledger.fdb"
bash "$source_dir/scripts/write-config.sh" "$orca_work/missing/Velmora" "$orca_work/missing.fdb"

# start_window CONFIG-FOLDER: velmora-host shows the window with Qt's
# accessibility on, as a desktop with a screen reader running has it.
start_window() {
  XDG_CONFIG_HOME=$1 QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$host" >>"$orca_work/host.out" 2>&1 &
  window_pid=$!
  focus_window "$title"
  expect_speech "'$title dialog" 60
  expect_speech "'查詢年度 text" 20
}

step() { echo "orca: --- $*"; }

start_window "$orca_work/config"

step "a Query from the month box is heard; the keyboard stays in the box"
type_text 2026
press Tab
expect_speech "'月 text"
type_text 03
forget_speech
press Return
expect_speech "'2026/03 查詢完成：4營業收入 [0-9,.-]+；5營業成本 [0-9,.-]+；6營業費用 [0-9,.-]+；7營業外收益 [0-9,.-]+；8營業外費用 [0-9,.-]+"
press Tab
expect_speech "'查詢 push button"

step "a Query from the button is heard"
press space
expect_speech "'2026/03 查詢完成：4營業收入"

step "the first Tab into the grid lands on the first row, where the cursor was"
press Tab
expect_speech "'table with 5 rows 3 columns"
expect_speech "'4\\.'" 10
expect_speech "'營業收入\\.'" 10
refuse_speech "'營業外費用\\.'"

step "F5 in the grid is heard, and the row stays"
press Down
expect_speech "'營業成本\\.'"
press F5
expect_speech "'2026/03 查詢完成：4營業收入"
press Down
expect_speech "'營業費用\\.'"
refuse_speech "'營業外費用\\.'"

step "the detail window starts on its largest account"
# 6107 is the largest of 2026/03 in the sample ledger, which is made the
# same every time.
press ctrl+Return
focus_window '6營業費用 明細'
expect_speech "'6營業費用 明細 dialog"
expect_speech "'table with [0-9]+ rows 3 columns"
expect_speech "'6107\\.'" 10
press Down
expect_speech "'61(0[0-68-9]|10)\\.'"
press Up
expect_speech "'6107\\.'"

step "Ctrl+Tab reaches the twelve-month chart, which reads its months"
press ctrl+Tab
expect_speech "'近十二個月"
expect_speech "'2025/04: [0-9,]+\\.[0-9]{2} \\([0-9.]+%\\)$" 10
expect_continued_speech ": +2026/03: 277,437\\.45 \\([0-9.]+%\\)'" 10
press shift+Tab
expect_speech "'6107\\.'"
press ctrl+shift+Tab
expect_speech "'近十二個月 chart"
press shift+Tab
expect_speech "'6107\\.'"

step "no object Orca can reach in either window is without a name"
/usr/bin/python3 "$here/unnamed.py" Velmora

step "Esc comes back to the row the user came from"
press Escape
focus_window "$title"
expect_speech "'營業費用\\.'"

step "an empty month says so"
press ctrl+shift+Tab
expect_speech "'查詢 push button"
press shift+Tab
expect_speech "'月 text"
type_text 01
press shift+Tab
expect_speech "'查詢年度 text"
type_text 2024
forget_speech
press Return
expect_speech "'2024/01 查詢完成：本月沒有分錄"

step "Esc closes the window"
press Escape
wait "$window_pid"

step "a failed Query is read from its message box"
start_window "$orca_work/missing"
type_text 2026
press Tab
type_text 03
press Return
expect_speech "'alert $title"
expect_speech "missing\\.fdb"
press Return
focus_window "$title"
expect_speech "'月 text"
press Escape
wait "$window_pid"

echo "orca: every check passed"
