// The property/value information dialog.
#pragma once

#include <functional>
#include <string>

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>

#include "platform/widgets/MenuTable.h"
#include "platform/widgets/StringGrid.h"

namespace qavi {

class Tf_MoreInfo : public Gtk::Dialog {
public:
    explicit Tf_MoreInfo(Gtk::Window* owner);

    // Rows counted as the grid's: row 0 is the header row.
    void SetRowCount(int rows);
    int RowCount() const { return ve.RowCount() + 1; }
    void SetCell(int col, int row, const std::string& text);
    std::string Cell(int col, int row) const;

    void FormResize();
    void Verzeichnisanzeigen1Click();

    // Hands a path to the desktop's opener (replaceable for tests).
    std::function<void(const std::string&)> OpenDocument;

    TStringGrid ve;
    Gtk::Menu AdvPopupMenu1;
    Gtk::Button bnOK;
    Gtk::Label lblInfo;
    NamedItems Items;
};

}  // namespace qavi
