#pragma once
#include <QString>

class QMenuBar;

namespace sparkwell {

// Every command of the menu bar that has a key, as "Menu > Command<tab>Keys" lines in menu
// order; read from the menus themselves so that the list cannot fall behind them.
QString menuShortcutsText(const QMenuBar& bar);

// The mnemonic letter of a menu text ("E&ngine" has 'n'), lower case; none when it has none.
QChar mnemonicOf(const QString& text);

}  // namespace sparkwell
