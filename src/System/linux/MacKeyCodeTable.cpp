/*
 * Translates between macOS key codes and X11 keysyms in both directions from a single list of
 * rows. Each direction fills its own hash on its first call and only reads it afterwards. The two
 * XK_ macros have to come before keysymdef.h, which defines just the groups of keysyms asked for.
 */
#include "System/linux/MacKeyCodeTable.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <QHash>

#include <utility>

namespace {
// XF86XK_Fn; its header defines it through a helper macro that it undefines again.
constexpr quint32 functionKeysym = 0x100811d0;

// macOS key code, keysym; one row per key.
const std::pair<quint32, quint32> rows[] = {
    // letters
    {0, XK_a}, {1, XK_s}, {2, XK_d}, {3, XK_f}, {4, XK_h}, {5, XK_g}, {6, XK_z}, {7, XK_x},
    {8, XK_c}, {9, XK_v}, {11, XK_b}, {12, XK_q}, {13, XK_w}, {14, XK_e}, {15, XK_r},
    {16, XK_y}, {17, XK_t}, {31, XK_o}, {32, XK_u}, {34, XK_i}, {35, XK_p}, {37, XK_l},
    {38, XK_j}, {40, XK_k}, {45, XK_n}, {46, XK_m},
    // digits of the main row
    {18, XK_1}, {19, XK_2}, {20, XK_3}, {21, XK_4}, {23, XK_5}, {22, XK_6}, {26, XK_7},
    {28, XK_8}, {25, XK_9}, {29, XK_0},
    // punctuation
    {24, XK_equal}, {27, XK_minus}, {30, XK_bracketright}, {33, XK_bracketleft},
    {39, XK_apostrophe}, {41, XK_semicolon}, {42, XK_backslash}, {43, XK_comma},
    {44, XK_slash}, {47, XK_period}, {50, XK_grave},
    // editing and navigation
    {36, XK_Return}, {48, XK_Tab}, {49, XK_space}, {51, XK_BackSpace}, {53, XK_Escape},
    {117, XK_Delete}, {114, XK_Insert}, {115, XK_Home}, {119, XK_End}, {116, XK_Prior},
    {121, XK_Next}, {123, XK_Left}, {124, XK_Right}, {125, XK_Down}, {126, XK_Up},
    // function keys
    {122, XK_F1}, {120, XK_F2}, {99, XK_F3}, {118, XK_F4}, {96, XK_F5}, {97, XK_F6},
    {98, XK_F7}, {100, XK_F8}, {101, XK_F9}, {109, XK_F10}, {103, XK_F11}, {111, XK_F12},
    {105, XK_F13}, {107, XK_F14}, {113, XK_F15}, {106, XK_F16}, {64, XK_F17}, {79, XK_F18},
    {80, XK_F19}, {90, XK_F20},
    // modifier keys (the recorder ignores them; the Function key has a keysym on few keyboards)
    {54, XK_Super_R}, {55, XK_Super_L}, {56, XK_Shift_L}, {57, XK_Caps_Lock}, {58, XK_Alt_L},
    {59, XK_Control_L}, {60, XK_Shift_R}, {61, XK_Alt_R}, {62, XK_Control_R}, {63, functionKeysym},
};

// Absence needs its own value, since 0 is a real key code, that of the letter a.
std::optional<quint32> find(const QHash<quint32, quint32>& table, quint32 key) {
    const auto it = table.constFind(key);
    if (it == table.cend()) return std::nullopt;
    return *it;
}
} // namespace

namespace MacKeyCodeTable {
std::optional<quint32> keysym(quint32 macKeyCode) {
    static const QHash<quint32, quint32> table = [] {
        QHash<quint32, quint32> byCode;
        // A repeated key would silently replace the earlier row, so codes must stay unique here
        // and keysyms in the reverse table.
        for (const auto& [code, sym] : rows) byCode.insert(code, sym);
        return byCode;
    }();
    return find(table, macKeyCode);
}

std::optional<quint32> macKeyCode(quint32 keysym) {
    static const QHash<quint32, quint32> table = [] {
        QHash<quint32, quint32> bySymbol;
        for (const auto& [code, sym] : rows) bySymbol.insert(sym, code);
        return bySymbol;
    }();
    // The rows hold lower-case letters only, so capitals are folded first: XK_Q becomes XK_q and
    // gives 12. Other shifted symbols are not folded; XK_plus finds nothing, although XK_equal
    // gives 24.
    if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
    return find(table, keysym);
}
} // namespace MacKeyCodeTable
