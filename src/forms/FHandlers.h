// TF_Handlers: the event assignments of the chosen objects, each with a check box, and the
// source statements of the checked ones.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/treeview.h>

namespace qavi {

inline constexpr const char* kHandlersLabel =
    "Nach \"OK\" werden die ausgewählten Events als Sourcecoude in die Zwischenablage kopiert und "
    "die Eventhandler aus dem Formular entfernt. Fügen Sie dann den Source-code z.B. in das "
    "FormCreate-Event der Form ein.";

class TF_Handlers : public Gtk::Dialog {
public:
    explicit TF_Handlers(Gtk::Window* owner);

    // The entries, all checked, and the statements of them.
    void SetEntries(const std::vector<std::string>& entries);
    int Count() const;
    std::string Item(int i) const;
    bool Checked(int i) const;
    void SetChecked(int i, bool on);  // as a click on the check box: the statements follow
    std::vector<bool> CheckedItems() const;
    // The text of mHandlers.
    std::string Statements() const;

    // Shows the dialog modally; true for OK.
    bool Execute();
    void SetHandlers();
    void FormShow() { SetHandlers(); }
    void clbHandlersClickCheck() { SetHandlers(); }

    // Tests answer the dialog here instead of showing it: true for OK.
    static std::function<bool(TF_Handlers&)>& ExecuteHook();

    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<bool> checked;
        Gtk::TreeModelColumn<Glib::ustring> text;
        Gtk::TreeModelColumn<std::string> raw;
        Columns() { add(checked), add(text), add(raw); }
    };
    const Columns Cols;
    Glib::RefPtr<Gtk::ListStore> Store;
    Gtk::HBox Panels;
    Gtk::ScrolledWindow clbScroll, mScroll;
    Gtk::TreeView clbHandlers;
    Gtk::TextView mHandlers;
    Gtk::Label Label1;
    Gtk::Button* bnOK = nullptr;
    Gtk::Button* BitBtn1 = nullptr;
};

}  // namespace qavi
