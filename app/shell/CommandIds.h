#pragma once
// Command, control, indicator, timer and message numbers of the program. The
// numbers are fixed: menus, the toolbar, accelerators and command handlers all
// refer to a command by its number, and the framework-range numbers (57600 and
// up) keep the meaning the old framework gave them.

// Toolbar separator, and the status bar's message pane.
inline constexpr int ID_SEPARATOR = 0;

// Program commands.
inline constexpr int ID_SQL_EXECUTE = 32771;          // "SQLの実行(&S)\tCtrl+Enter"
inline constexpr int ID_SQL_FORMAT = 32772;           // Ctrl+Q, formats the SQL text
inline constexpr int ID_FILE_CONNECT = 32773;         // "接続(&C)\tCtrl+D"
inline constexpr int ID_FILE_DISCONNECT = 32774;      // "切断(&D)"
inline constexpr int ID_SQL_NEW = 32777;              // new SQL tab
inline constexpr int ID_SQL_SAVE_AS = 32779;          // save SQL as
inline constexpr int ID_SQL_SAVE = 32780;             // save SQL
inline constexpr int ID_TAB_CLOSE = 32781;            // "このタブを閉じる(&C)"
inline constexpr int ID_TOOL_RESTORE_DB = 32782;      // "DBの復元(&R)"
inline constexpr int ID_TOOL_BACKUP_DB = 32783;       // "DBのバックアップ(&B)"
inline constexpr int ID_TOOL_DROP_DB = 32785;         // "DBの削除(&D)"
inline constexpr int ID_TOOL_GENERATE_SQL = 32786;    // "DB再現SQL生成(&S)"
inline constexpr int ID_VIEW_REFRESH_ALL = 32787;     // "全体を最新の情報に更新(&R)\tShift+F5"
inline constexpr int ID_EXPORT_CSV = 32788;           // "CSV形式でエクスポート(&C)"
inline constexpr int ID_REFRESH_PANE = 32792;         // F5, refresh of the active pane
inline constexpr int ID_EXPORT_HTML = 32794;          // "HTML形式でエクスポート(&H)"
inline constexpr int ID_TOOL_SETTINGS = 32795;        // "設定(&C)"
inline constexpr int ID_TOOL_DROP_PROCEDURE = 32796;  // "選択したストアドプロシージャを削除(&S)"
inline constexpr int ID_EDIT_SELECT_ALL = 32797;      // "すべて選択(A)\tCtrl+A"
inline constexpr int ID_SQLFILE_DELETE = 32798;       // "SQLファイルを削除(&D)"
inline constexpr int ID_SQLFILE_OPEN_FOLDER = 32799;  // "エクスプローラで開く(&O)"
inline constexpr int ID_TOOL_SQL_HISTORY = 32800;     // "SQL履歴の表示(&H)"
inline constexpr int ID_APP_NEW_INSTANCE = 32802;     // starts another copy of the program
inline constexpr int ID_SQL_EXECUTE_CURRENT = 32803;  // Ctrl+Shift+Enter, runs the selection or the statement at the caret
inline constexpr int ID_SQL_STOP = 32810;             // "SQLの実行を中止(&T)", Escape in the result list and the SQL editor
inline constexpr int ID_FILE_NEW_SQL = 32811;         // Ctrl+N: a new SQL tab, brought to the front
inline constexpr int ID_FILE_OPEN_SQL = 32812;        // Ctrl+O: an SQL file opened into a new tab in front
inline constexpr int ID_FILE_CLOSE_SQL = 32813;       // Ctrl+W: closes the SQL tab in front

// Framework commands.
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Status bar indicators.
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int ID_INDICATOR_KANA = 59142;
inline constexpr int ID_INDICATOR_SEARCH = 59143;  // "Search : %s" pane

// Timers.
inline constexpr int ID_TIMER_MAINFRAME = 59397;  // main frame, every 100 ms
inline constexpr int ID_TIMER_RESULT = 59398;     // result view, every 100 ms: collects a finished SQL run

// Database selector bar controls; they take part in command routing like
// commands do.
inline constexpr int IDC_DBSELECT_LIST = 1004;     // database combo box
inline constexpr int IDC_DBSELECT_SELECT = 1006;   // "選択(&S)"
inline constexpr int IDC_DBSELECT_MASTER = 1035;   // "master(&m)"
inline constexpr int IDC_DBSELECT_REFRESH = 1036;  // "DB一覧更新(&R)"

// Messages from worker threads to the main frame (application-defined range).
inline constexpr int WM_THREAD_MESSAGE = 0x8100;  // generator worker: log line or status text
inline constexpr int WM_GENERATE_END = 0x8101;    // generator worker ended
inline constexpr int WM_DBLIST_END = 0x8102;      // database-list worker ended
