// The rule dialog: one conversion rule, field by field.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/table.h>

#include "forms/ConvertHost.h"
#include "forms/ConvertListModel.h"
#include "forms/ConvertRules.h"

namespace qavi {

class TF_PropConvert : public Gtk::Dialog {
public:
    TF_PropConvert(Gtk::Window* owner, ConvertHost& host);
    ~TF_PropConvert() override;

    void FormCreate();
    void FormDestroy();
    // Refills the minimum-IDE list for the target framework shown (on every change of it); the
    // chosen entry stays when the new list has it.
    void cbDstFrameWCloseUp();

    // The fields as shown, and shown from fields (an unknown minimum IDE joins the list).
    RuleDialogFields Fields() const;
    void SetFields(const RuleDialogFields& f);
    // Chooses the first entry of each named box that shows nothing.
    void DefaultFirstEntries(bool frameworks, bool classes, bool action, bool minIde);

    std::vector<std::string> MinIdeEntries() const;

    Gtk::Label lbHeading{"Quelle-Ziel"};
    Gtk::Label Label1{"Quell-Framework"}, Label2{"Ziel-Framework:"}, Label3{"Quell-Komponenten-Bereich*:"},
        Label4{"Quell-Daten:"}, Label5{"Ziel-Daten:"}, Label6{"Ziel-Komponenten-Bereich*:"}, Label7{"Aktion:"},
        Label8{"Ausgeschlossene Komponenten*:"}, Label9{"Ziel-IDE (Alle oder mindestens):"},
        Label10{"Behandlung Wert:"}, lbValHint{"(z.B: repl:wert1,wert2;wert3,wert4)"},
        lbNote{"* = mehrere durch \",\" trennen"};
    Gtk::ComboBoxText cbSrcFrameW, cbDstFrameW, cbAction, cbMinIDE;
    Gtk::ComboBoxEntryText cbSrcComp, cbDstComp;
    Gtk::Entry edSrcProp, edDstProp, edExceptComp, edVal;
    Gtk::Button bnCancel{"Abbrechen"}, bnOK{"Ok"};

private:
    ConvertHost& host_;
    Gtk::Table table_{11, 2};
};

// The rule line of the dialog's fields; the dialog filled from a rule line.
std::string BuildRuleLine(const TF_PropConvert& dlg);
void LineToRuleDialog(TF_PropConvert& dlg, const std::string& line);

}  // namespace qavi
