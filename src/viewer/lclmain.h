// TF_LCLWindowDisplay: the live viewer of an LCL form file, shown without border inside the
// editor's "Form" page. It loads the form about a second after it was made, shows it on a grey
// scroll area, switches between design and run-time view, reloads, scales, copies the missing
// classes or a screenshot, and reports clicks on the form's objects as messages to the editor.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/menu.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include "platform/widgets/Events.h"
#include "platform/widgets/ListBox.h"
#include "viewer/FormBuilder.h"
#include "viewer/LoadedLookups.h"
#include "viewer/uLoadLFM.h"

namespace qavi {

// What the live viewer needs of the program around it: the editor's slot for its messages.
class LiveViewerHost {
public:
    virtual ~LiveViewerHost() = default;
    // Counts the number shared by all viewers up, puts instanceId + ":" + number + kind + text
    // (kind ':' for a handler or "Name (Class)", '@' for an object to select) into the slot
    // and gives the message back.
    virtual std::string PostViewerMessage(const std::string& instanceId, char kind, const std::string& text) = 0;
};
// The host of the viewers; without one each message only goes to the viewer's OnMessage,
// numbered by a counter of the viewers.
void SetLiveViewerHost(LiveViewerHost* host);

// The frame drawn around the loaded form.
class TFrameShape : public Gtk::DrawingArea {
protected:
    bool on_expose_event(GdkEventExpose* e) override;
};

class TF_LCLWindowDisplay : public Gtk::VBox {
public:
    // startText: the editor's start text; empty when none (nothing is loaded then).
    explicit TF_LCLWindowDisplay(const std::string& startText);
    ~TF_LCLWindowDisplay() override;

    // Sees each message after the host took it (tests).
    std::function<void(const std::string& message)> OnMessage;

    // Handlers, public for the tests that drive them.
    void Timer1Timer();
    void GetForm(const std::string& fileName);
    void dtButtonClick();  // reload in the view now selected (the RT button does the same)
    void bnDFMClick();
    void cbScaleChange();
    void ObjectMouseDown(const LfmComponent& sender, const ViewerClick& click);
    void AnKlickEventClick(const LfmComponent& sender, const ViewerClick& click);
    void bngotoProcClick(const std::string& caption);
    void FehlendeKlasseninZwischenablagekopieren1Click();
    void FormalsScreenshotinZwAblage1Click();

    // State, for tests and the benches.
    const std::string& InstanceID() const { return FInstanceID; }
    const std::string& FormFile() const { return FFormFile; }
    const TDFMView& View() const { return FView; }
    LoadedForm* Form() const { return FForm.get(); }
    bool Loaded() const { return FLoadedOk; }
    std::string Label1Text() const { return Label1.get_text(); }
    std::string Panel2Text() const { return Panel2Caption.get_text(); }
    int MissingStripHeight() const { return FStripHeight; }
    std::vector<std::string> MissingItems() const { return lbMissing.Items(); }
    bool MissingListVisible() const { return lbMissing.get_visible(); }
    bool ListBox2Visible() const { return ListBox2.get_visible(); }
    Gtk::Menu& EventsPopup() { return PopEvents; }
    Gtk::Menu& MissingPopup() { return PopMissing; }
    Gtk::Widget& MissingListWidget() { return lbMissing.View(); }
    void SetScale(int percent);  // selects the scale in cbScale (which then reloads)
    void SetRunTimeView(bool runTime);
    Gtk::Widget& FormArea() { return pnDFMBack; }
    Timer Timer1;

private:
    void ShowForm();
    void RefreshMissing();
    void FreeForm();
    int ScalePercent() const;
    int DefaultFontPx();
    void Send(char kind, const std::string& text);
    void FillPopup(Gtk::MenuShell& shell, const std::vector<PopupEntry>& items);

    std::string FInstanceID, FFormFile, FRunTimeViewText;
    TDFMView FView;
    // The root as read, before scaling; FView.FRoot is the scaled copy that is shown.
    std::unique_ptr<LfmComponent> FOriginal;
    int FOrigDesignW = 0, FOrigDesignH = 0, FOrigBorder = 10;
    std::unique_ptr<LoadedForm> FForm;
    bool FLoadedOk = false;
    int FStripHeight = 81;

    Gtk::EventBox pnFileName;
    Gtk::HBox barBox;
    Gtk::HBox pnSrc, pnDFMInfo;
    Gtk::ToggleButton bnDFM;
    Gtk::Label lbFileName;
    Gtk::Label lbCut;  // what a form of very many objects leaves out
    Gtk::RadioButton dtButton, rtButton;
    Gtk::ComboBoxText cbScale;
    Gtk::HBox Panel1;
    Gtk::VBox leftBox;
    Gtk::ScrolledWindow pnDFMBack;
    Gtk::Layout backLayout;
    TFrameShape sFrame;
    Gtk::VBox pnMissing;
    Gtk::EventBox Panel2;
    Gtk::HBox panel2Box;
    Gtk::Label Panel2Caption, Label1;
    TListBox lbMissing, ListBox2;
    Gtk::Menu PopMissing, PopEvents, PopAction;
};

// The viewer for an editor's "Form" page: made from the start text, packed into host, shown.
// The editor owns it from then on.
std::unique_ptr<Gtk::Widget> MakeLiveViewer(const std::string& startString, Gtk::Box& host);

}  // namespace qavi
