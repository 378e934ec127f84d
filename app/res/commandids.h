// Command ids of the reader: menus, toolbar, accelerators, the control's popups, the document
// pane and the workspace all raise commands by these numbers.
#pragma once

#include <cstdint>

using CommandId = std::uint32_t;

// Items of the table-columns popup (item n = column n) and of the tree-level popup (300 + depth).
constexpr CommandId ID_TABLE_COLUMN_FIRST = 1;
// Column n raises id n, so 1 through 99 give at most 99 columns, all below the control's commands
// at 400.
constexpr CommandId ID_TABLE_COLUMN_LAST = 99;
// Depth d raises 300 + d, so depths run from 1 at 301 to 25 at 325.
constexpr CommandId ID_TREE_LEVEL_FIRST = 301;
constexpr CommandId ID_TREE_LEVEL_LAST = 325;

// The control's commands.
constexpr CommandId ID_HELP_ABOUT = 400;
// Ids named ID_RESERVED_ keep a number without a command name; numbers skipped outright, such as
// 404 to 407, have no constant at all.
constexpr CommandId ID_RESERVED_401 = 401;
constexpr CommandId ID_TOOLS_ODBC_ADMIN = 402;
constexpr CommandId ID_RESERVED_403 = 403;
constexpr CommandId ID_RESERVED_408 = 408;
constexpr CommandId ID_FILE_CLOSE_ALL = 409;
constexpr CommandId ID_RESERVED_410 = 410;
constexpr CommandId ID_FILE_OPEN_SOURCE_TABLE = 411;
constexpr CommandId ID_RESERVED_412 = 412;
constexpr CommandId ID_FILE_CONNECT = 413;
constexpr CommandId ID_RESERVED_414 = 414;
constexpr CommandId ID_FILE_DISCONNECT = 415;
constexpr CommandId ID_RESERVED_416 = 416;
constexpr CommandId ID_FILE_OPEN_VIEW_DEFINITION = 417;
constexpr CommandId ID_FILE_CLOSE_VIEW = 418;
constexpr CommandId ID_FILE_OPEN_TABLE = 419;
constexpr CommandId ID_FILE_CLOSE_TABLE = 420;
constexpr CommandId ID_RESERVED_421 = 421;
constexpr CommandId ID_RESERVED_422 = 422;
constexpr CommandId ID_RESERVED_423 = 423;
constexpr CommandId ID_RESERVED_424 = 424;
// The three translation commands have prompts at 425, 426 and 427 in the string table, each the
// same name before and after its newline.
constexpr CommandId ID_VIEW_TRANSLATION_ZEM = 425;
constexpr CommandId ID_VIEW_TRANSLATION_YLN = 426;
constexpr CommandId ID_VIEW_TRANSLATION_WXDB = 427;
// Read Aloud is on the View menu and the toolbar, has string 428 and has bitmap 204 in the menu
// icon table.
constexpr CommandId ID_VIEW_READ_ALOUD = 428;
// Search Bible is on the View menu and the toolbar, has string 430 and has bitmap 205 in the menu
// icon table.
constexpr CommandId ID_VIEW_SEARCH_BIBLE = 430;
constexpr CommandId ID_RESERVED_431 = 431;
constexpr CommandId ID_TABLE_PICK_COLUMNS = 432;
constexpr CommandId ID_TABLE_ORDER_COLUMNS = 433;
constexpr CommandId ID_RESERVED_434 = 434;
constexpr CommandId ID_TABLE_SHOW_ROW_LIST = 435;
constexpr CommandId ID_TABLE_SHOW_RECORD_LIST = 436;
constexpr CommandId ID_TABLE_SHOW_PANE3 = 437;
constexpr CommandId ID_TABLE_SHOW_HTML = 438;
constexpr CommandId ID_RESERVED_439 = 439;
constexpr CommandId ID_RESERVED_447 = 447;
constexpr CommandId ID_RESERVED_448 = 448;
constexpr CommandId ID_VIEW_COMPARE_TRANSLATIONS = 449;
// The popup item text lives at command id + 500: string 950 is "Set Unicode &Font".
constexpr CommandId ID_VIEW_SET_FONT = 450;
constexpr CommandId ID_DOC_UNDO = 451;
constexpr CommandId ID_DOC_CUT = 452;
constexpr CommandId ID_DOC_COPY = 453;
constexpr CommandId ID_DOC_PASTE = 454;
constexpr CommandId ID_DOC_DELETE = 456;
constexpr CommandId ID_RESERVED_458 = 458;
constexpr CommandId ID_RESERVED_459 = 459;
constexpr CommandId ID_RESERVED_461 = 461;
constexpr CommandId ID_RESERVED_462 = 462;
constexpr CommandId ID_RESERVED_465 = 465;
constexpr CommandId ID_RESERVED_466 = 466;
constexpr CommandId ID_RESERVED_467 = 467;
constexpr CommandId ID_RESERVED_468 = 468;
constexpr CommandId ID_RESERVED_469 = 469;
// The View menu's "Tree Pane" item and the toolbar both raise 470; string 970 holds the popup
// text.
constexpr CommandId ID_VIEW_TREE_PANE = 470;
constexpr CommandId ID_PANE_COLLAPSE_TREE = 473;
constexpr CommandId ID_PANE_COLLAPSE_TABLE = 474;
// 476 + 500 gives string 976, "View &Large Icons".
constexpr CommandId ID_VIEW_LARGE_ICONS = 476;
constexpr CommandId ID_PANE_CAPTION_ALT = 477;
constexpr CommandId ID_RESERVED_478 = 478;
constexpr CommandId ID_DOC_PANE_MAXIMIZE_TOGGLE = 479;
constexpr CommandId ID_DOC_PANE_SHOW_TOGGLE = 480;
constexpr CommandId ID_TREE_EXPAND_NODE = 481;
constexpr CommandId ID_TREE_COLLAPSE_NODE = 482;
constexpr CommandId ID_TREE_EXPAND_ALL = 483;
constexpr CommandId ID_VIEW_NODE_NAMES = 484;
constexpr CommandId ID_TABLE_RELOAD_TAB = 485;
constexpr CommandId ID_RESERVED_486 = 486;
constexpr CommandId ID_RESERVED_487 = 487;
constexpr CommandId ID_RESERVED_488 = 488;
constexpr CommandId ID_RESERVED_489 = 489;
constexpr CommandId ID_DOC_SHOW_RECORD_LIST = 490;
constexpr CommandId ID_PANE_NEXT = 491;
constexpr CommandId ID_PANE_PREVIOUS = 492;
constexpr CommandId ID_TREE_REFRESH_NODE = 493;
constexpr CommandId ID_RESERVED_494 = 494;
constexpr CommandId ID_RESERVED_495 = 495;
constexpr CommandId ID_RESERVED_496 = 496;
// 497 and 498 are separate ids from ID_TABLE_PREV_ROW2 and ID_TABLE_NEXT_ROW2 at 582 and 583; a
// handler of one pair does not receive the other.
constexpr CommandId ID_TABLE_PREV_ROW = 497;
constexpr CommandId ID_TABLE_NEXT_ROW = 498;
constexpr CommandId ID_TABLE_COLUMN_MENU = 499;
constexpr CommandId ID_DOC_SHOW_VIEWER = 500;
constexpr CommandId ID_RESERVED_501 = 501;
constexpr CommandId ID_RESERVED_502 = 502;
constexpr CommandId ID_RESERVED_503 = 503;
constexpr CommandId ID_RESERVED_504 = 504;
constexpr CommandId ID_DOC_CLOSE = 505;
constexpr CommandId ID_RESERVED_506 = 506;
constexpr CommandId ID_RESERVED_507 = 507;
constexpr CommandId ID_RESERVED_508 = 508;
constexpr CommandId ID_RESERVED_509 = 509;
constexpr CommandId ID_RESERVED_510 = 510;
constexpr CommandId ID_RESERVED_511 = 511;
constexpr CommandId ID_RESERVED_512 = 512;
constexpr CommandId ID_RESERVED_513 = 513;
constexpr CommandId ID_RESERVED_514 = 514;
// 515, 516 and 517 have popup texts at 1015, 1016 and 1017: copy one verse, copy all, export to
// HTML.
constexpr CommandId ID_SEARCH_COPY_VERSE = 515;
constexpr CommandId ID_SEARCH_COPY_ALL = 516;
constexpr CommandId ID_SEARCH_EXPORT_HTML = 517;

// Colour themes; the pane colour and theme name of each are in the command code.
constexpr CommandId ID_VIEW_COLOR_SYSTEM = 520;
constexpr CommandId ID_VIEW_COLOR_BLUE = 521;
constexpr CommandId ID_VIEW_COLOR_GREEN = 522;
constexpr CommandId ID_VIEW_COLOR_PURPLE = 523;
constexpr CommandId ID_VIEW_COLOR_YELLOW = 524;
constexpr CommandId ID_VIEW_COLOR_PINK = 525;
constexpr CommandId ID_VIEW_COLOR_ORANGE = 526;
constexpr CommandId ID_VIEW_COLOR_SILVER = 527;
// The deep, milky and fruit colours take 558 to 568 and 574 to 576, with the font sizes 569 and
// 570 between them, so a test of colour ids by range has to leave out 569 and 570.
constexpr CommandId ID_VIEW_COLOR_DEEP_GREEN1 = 558;
constexpr CommandId ID_VIEW_COLOR_DEEP_GREEN2 = 559;
constexpr CommandId ID_VIEW_COLOR_DEEP_GREEN3 = 560;
constexpr CommandId ID_VIEW_COLOR_DEEP_BLUE1 = 561;
constexpr CommandId ID_VIEW_COLOR_DEEP_BLUE2 = 562;
constexpr CommandId ID_VIEW_COLOR_DEEP_BLUE3 = 563;
constexpr CommandId ID_VIEW_COLOR_DEEP_PURPLE1 = 564;
constexpr CommandId ID_VIEW_COLOR_DEEP_PURPLE2 = 565;
constexpr CommandId ID_VIEW_COLOR_APPLE_GREEN = 566;
constexpr CommandId ID_VIEW_COLOR_MILKY_YELLOW = 567;
constexpr CommandId ID_VIEW_COLOR_MILKY_PINK = 568;
constexpr CommandId ID_VIEW_SMALL_FONT = 569;
constexpr CommandId ID_VIEW_BIG_FONT = 570;
constexpr CommandId ID_VIEW_COLOR_DEEP_PURPLE_GRAPE = 574;
constexpr CommandId ID_VIEW_COLOR_WATERMELON_YELLOW = 575;
constexpr CommandId ID_VIEW_COLOR_RICE_WHITE = 576;

// The first, previous, next and last row commands take four consecutive ids, 581 to 584.
constexpr CommandId ID_TABLE_FIRST_ROW = 581;
constexpr CommandId ID_TABLE_PREV_ROW2 = 582;
constexpr CommandId ID_TABLE_NEXT_ROW2 = 583;
constexpr CommandId ID_TABLE_LAST_ROW = 584;

// Window commands of the document pane: maximise, restore, hide, float or dock, arrangements.
constexpr CommandId ID_DOC_PANE_MAXIMIZE = 590;
constexpr CommandId ID_DOC_PANE_RESTORE = 591;
constexpr CommandId ID_DOC_PANE_HIDE = 592;
constexpr CommandId ID_DOC_PANE_FLOAT = 593;
constexpr CommandId ID_DOC_PANE_LAYOUT_2 = 594;
constexpr CommandId ID_DOC_PANE_LAYOUT_4 = 595;
constexpr CommandId ID_DOC_PANE_LAYOUT_8 = 596;

// Esc, Ctrl+W and F10 in the accelerator table, the View menu item marked "\tF10" and a toolbar
// button all raise 597.
constexpr CommandId ID_VIEW_MAXIMIZE_WORK_AREA = 597;
constexpr CommandId ID_HELP_FILE = 598;
constexpr CommandId ID_RESERVED_599 = 599;

// Handled by the application, the frame and the view.
constexpr CommandId ID_WEB_PAGE_1 = 600;
// In the menu icon table 600 to 603 share bitmap 207 and 604 has bitmap 220.
constexpr CommandId ID_WEB_PAGE_2 = 601;
constexpr CommandId ID_WEB_PAGE_3 = 602;
constexpr CommandId ID_WEB_PAGE_4 = 603;
constexpr CommandId ID_WEB_PAGE_5 = 604;
constexpr CommandId ID_VIEW_ESCAPE = 700;
constexpr CommandId ID_RESERVED_702 = 702;

// The framework's ids.
constexpr CommandId ID_FILE_NEW = 57600;
constexpr CommandId ID_FILE_OPEN = 57601;
constexpr CommandId ID_FILE_PRINT_SETUP = 57606;
constexpr CommandId ID_FILE_PRINT = 57607;
// Exit on the File menu uses this number, its prompt and tooltip are string 57665, and its menu
// icon is bitmap 157.
constexpr CommandId ID_APP_EXIT = 57665;
constexpr CommandId ID_HELP_INDEX = 57666;
// The View menu's Toolbar item raises 59392, and string 59392 holds its prompt and tooltip.
constexpr CommandId ID_VIEW_TOOLBAR = 59392;
constexpr CommandId ID_VIEW_STATUS_BAR = 59393;
constexpr CommandId ID_RESERVED_65089 = 65089;
