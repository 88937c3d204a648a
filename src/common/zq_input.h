// The general one-line input dialog.
#pragma once

#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/separator.h>

#include "platform/widgets/MenuTable.h"

namespace qavi {

class TzqInput : public Gtk::Dialog {
public:
    static constexpr int FormWidth = 503;
    static constexpr int FormHeight = 240;
    static constexpr int DirButtonWidth = 23;

    explicit TzqInput(Gtk::Window* owner);

    std::string HelpTopic;

    // Folder button shown or not; hiding it makes the window narrower by its width + 10.
    void SetShowDirButton(bool show);
    int FormWidthNow() const { return width_; }

    void FormShow();
    void FormActivate();
    void lbInputMouseDown();
    void AlleListeneintrgelschen1Click();
    void AktuellenListeneintraglschen1Click();
    void bnDirClick();
    void bnHelpClick() {}

    std::string Text() const;
    void SetText(const std::string& text);

    Gtk::EventBox Panel1;
    Gtk::VBox Panel1Box;
    Gtk::HBox Panel1Row;
    Gtk::Image Image1;
    Gtk::EventBox lbPromptBack;
    Gtk::Label lbPrompt;
    Gtk::HSeparator Shape1;
    Gtk::EventBox lbInputBox;
    Gtk::Label lbInput;
    Gtk::HBox InputRow;
    Gtk::ComboBoxEntryText edInput;
    Gtk::Button bnDir;
    Gtk::Label lbMoreInfo;
    Gtk::Button bnHelp, bnCancel, bnOk;
    Gtk::Menu PopupMenu1;
    NamedItems Items;

protected:
    void on_show() override;
    bool on_focus_in_event(GdkEventFocus* e) override;

private:
    int width_ = FormWidth;
};

// Asks for one line. True and Value set on OK; false and Value unchanged otherwise.
bool InputQueryDlg(const std::string& Caption, const std::string& Prompt, std::string& Value,
                   bool ShowDirButton);
// The same with a help button shown when HelpTopic is not empty.
bool InputQueryDlgHelp(const std::string& Caption, const std::string& Prompt, std::string& Value,
                       bool ShowDirButton, const std::string& HelpTopic);
// The same with an information text under the input.
bool InputQueryDlgInfo(const std::string& Caption, const std::string& Prompt,
                       const std::string& Info, std::string& Value, bool ShowDirButton);

}  // namespace qavi
