/*
 * Shows a loaded form file inside a viewer widget and reports clicks on its objects as messages. A
 * one-shot timer or a button, view or scale change leads to GetForm or ShowForm. GetForm loads the
 * file through LoadForm and keeps the unscaled tree in FOriginal. ShowForm builds widgets from a
 * scaled copy in FView.FRoot and puts them on the grey layout inside a black frame. Hooked
 * components call ObjectMouseDown, which either sends a message or opens the events popup. Send
 * numbers each message through the shared host when one is set, and otherwise through a counter in
 * this file.
 */
#include "viewer/lclmain.h"

#include <gdkmm/pixbuf.h>
#include <gdkmm/screen.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/MenuTable.h"
#include "platform/widgets/Popup.h"
#include "viewer/ViewerTexts.h"

namespace qavi {

namespace {

// Counted up before each message while no host keeps the shared number.
int ViewerMessageCounter = 0;

// A function-local static pointer that all viewers share. SetLiveViewerHost sets it and Send reads
// it. While it is null, Send numbers messages with ViewerMessageCounter.
LiveViewerHost*& Host() {
    static LiveViewerHost* host = nullptr;
    return host;
}

// The form's top-left corner inside backLayout. ShowForm adds these offsets and a 12-pixel margin
// when it sizes the frame and the scroll area.
constexpr int kFormLeft = 4, kFormTop = 6;

Gdk::Color Silver() {
    Gdk::Color c;
    c.set_rgb(0xC0C0, 0xC0C0, 0xC0C0);
    return c;
}

// A px of zero or less leaves the size unset. Otherwise px is taken as pixels through an absolute
// size in Pango units.
Pango::FontDescription BoldArial(int px) {
    Pango::FontDescription d("Arial");
    d.set_weight(Pango::WEIGHT_BOLD);
    if (px > 0) d.set_absolute_size(px * Pango::SCALE);
    return d;
}

}  // namespace

// A 6-pixel line centred on a rectangle inset by 3 puts the whole stroke inside the allocation.
// For a width of 100 the rectangle runs from 3 to 97, so the stroke covers 0 to 6 and 94 to 100.
// The max with 0 keeps the rectangle from going negative when the allocation is under 6 pixels.
bool TFrameShape::on_expose_event(GdkEventExpose*) {
    auto win = get_window();
    if (!win) return true;
    auto cr = win->create_cairo_context();
    const double w = get_allocation().get_width(), h = get_allocation().get_height();
    cr->set_source_rgb(0, 0, 0);
    cr->set_line_width(6);
    cr->rectangle(3, 3, std::max(0.0, w - 6), std::max(0.0, h - 6));
    cr->stroke();
    return true;
}

TF_LCLWindowDisplay::TF_LCLWindowDisplay(const std::string& startText)
    : bnDFM("Update"), dtButton("DT"), rtButton("RT") {
    // The bar: file name, reload, view and scale.
    pnFileName.modify_bg(Gtk::STATE_NORMAL, Silver());
    pnFileName.set_size_request(-1, 24);
    pnFileName.add(barBox);
    bnDFM.set_tooltip_text("DFM zeigen");
    // The button starts pressed, and the clicked handler below keeps it that way.
    bnDFM.set_active(true);
    bnDFM.set_focus_on_click(false);
    pnSrc.set_size_request(81, -1);
    pnSrc.pack_start(bnDFM, false, false);
    barBox.pack_start(pnSrc, false, false);
    lbFileName.set_alignment(0, 0.5);
    lbFileName.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    barBox.pack_start(lbFileName, true, true, 4);
    // Both radio buttons share one group, so activating one deactivates the other. With
    // set_mode(false) they are drawn as plain toggle buttons.
    Gtk::RadioButton::Group g = dtButton.get_group();
    rtButton.set_group(g);
    for (Gtk::RadioButton* b : {&dtButton, &rtButton}) {
        b->set_mode(false);
        b->set_focus_on_click(false);
        pnDFMInfo.pack_start(*b, false, false);
    }
    dtButton.set_tooltip_text("Formular im Designtime-Modus zeigen");
    rtButton.set_tooltip_text("Formular im Runtime-Modus zeigen");
    dtButton.set_active(true);
    barBox.pack_start(pnDFMInfo, false, false);
    for (int s : ViewerScales()) cbScale.append_text(std::to_string(s));
    // ScalePercent reads this text back, and any text that is not a positive integer counts as
    // 100.
    cbScale.set_active_text("100");
    cbScale.set_tooltip_text("Skalierung");
    cbScale.set_focus_on_click(false);
    barBox.pack_start(cbScale, false, false, 2);
    pack_start(pnFileName, false, false);
    lbCut.set_alignment(0, 0.5);
    // no_show_all keeps the label hidden through show_all at the end of the constructor. GetForm
    // shows it only when components were cut.
    lbCut.set_no_show_all(true);
    pack_start(lbCut, false, false);

    // The grey scroll area with the form, the list on the right, the strip at the bottom.
    backLayout.modify_bg(Gtk::STATE_NORMAL, Silver());
    backLayout.put(sFrame, -2, 0);
    // The frame stays hidden until ShowForm has a form to surround.
    sFrame.set_no_show_all(true);
    pnDFMBack.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    pnDFMBack.add(backLayout);
    leftBox.pack_start(pnDFMBack, true, true);
    Panel2.modify_bg(Gtk::STATE_NORMAL, Silver());
    Panel2.set_size_request(-1, kMissingHeaderHeight);
    Panel2.add(panel2Box);
    Panel2Caption.set_text(" Unbekannte Klassen");
    Panel2Caption.modify_font(BoldArial(13));
    Panel2Caption.set_alignment(0, 0.5);
    Label1.set_text("-");
    Label1.modify_font(BoldArial(13));
    Gdk::Color red;
    red.set_rgb(0xFFFF, 0, 0);
    Label1.modify_fg(Gtk::STATE_NORMAL, red);
    Label1.set_alignment(1, 0.5);
    Label1.set_ellipsize(Pango::ELLIPSIZE_END);
    panel2Box.pack_start(Panel2Caption, false, false);
    panel2Box.pack_end(Label1, true, true, 4);
    pnMissing.pack_start(Panel2, false, false);
    lbMissing.View().modify_base(Gtk::STATE_NORMAL, Silver());
    lbMissing.set_shadow_type(Gtk::SHADOW_NONE);
    pnMissing.pack_start(lbMissing, true, true);
    pnMissing.set_size_request(-1, kMissingStripHeight);
    leftBox.pack_start(pnMissing, false, false);
    Panel1.pack_start(leftBox, true, true);
    ListBox2.View().modify_base(Gtk::STATE_NORMAL, Silver());
    ListBox2.set_size_request(121, -1);
    Panel1.pack_start(ListBox2, false, false);
    pack_start(Panel1, true, true);

    // Menus.
    NamedItems items;
    BuildMenu(PopMissing,
              {{0, "FehlendeKlasseninZwischenablagekopieren1", "Fehlende Klassen in Zwischenablage kopieren", {}, {},
                [this] { FehlendeKlasseninZwischenablagekopieren1Click(); }}},
              {}, items);
    BuildMenu(PopAction,
              {{0, "FormalsScreenshotinZwAblage1", "Form als Screenshot in Zw.-Ablage", {}, {},
                [this] { FormalsScreenshotinZwAblage1Click(); }}},
              {}, items);
    AttachRowPopup(lbMissing.View(), PopMissing, PopupRow::Keep);
    AttachPopup(pnFileName, PopAction);
    // An EventBox receives no button presses unless they are added, and the PopAction popup on the
    // file-name bar needs them.
    pnFileName.add_events(Gdk::BUTTON_PRESS_MASK);

    // Handlers.
    bnDFM.signal_clicked().connect(Guarded([this] {
        // A click that would release the button presses it again. For a toggle button, set_active
        // with a changed state emits clicked once more, and that emission reaches the else branch.
        // So every click ends with the button down and one call of bnDFMClick.
        if (!bnDFM.get_active()) bnDFM.set_active(true);
        else bnDFMClick();
    }));
    dtButton.signal_toggled().connect(Guarded([this] {
        // toggled fires on the button being switched off as well as on the one switched on.
        // Checking get_active gives one reload per switch.
        if (dtButton.get_active()) dtButtonClick();
    }));
    rtButton.signal_toggled().connect(Guarded([this] {
        if (rtButton.get_active()) dtButtonClick();
    }));
    cbScale.signal_changed().connect(Guarded([this] { cbScaleChange(); }));
    ListBox2.signal_double_click().connect(Guarded([this](int i) {
        // A negative index means the double click hit no row.
        if (i >= 0) GetForm(ListBox2.Item(i));
    }));

    // HookAllComponents in ShowForm routes every hooked component's mouse presses here.
    FView.FHookHandler = [this](const LfmComponent& sender, const ViewerClick& click) { ObjectMouseDown(sender, click); };
    UseHostFontForMarkers(*this);
    // With an empty start text FFormFile stays empty, so Timer1Timer loads nothing and ListBox2
    // stays visible.
    if (!startText.empty()) {
        // no_show_all must be set before the show_all below, or that call would show the list
        // again.
        ListBox2.set_no_show_all(true);
        ListBox2.hide();
        const ViewerStartText s = ReadViewerStart(startText);
        FFormFile = s.File;
        FRunTimeViewText = s.RunTimeView;
        FInstanceID = s.ID;
    }
    show_all();
    // The timer fires once, because Timer1Timer stops it first. bnDFMClick starts it again for a
    // reload.
    Timer1.SetInterval(1000);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer1.Start();
}

// The form's widget tree is taken out of backLayout before the members are destroyed.
TF_LCLWindowDisplay::~TF_LCLWindowDisplay() { FreeForm(); }

void TF_LCLWindowDisplay::Timer1Timer() {
    Timer1.Stop();
    // The file loads only when ".lfm" appears anywhere in its name, in any case.
    if (!FFormFile.empty() && AsciiLower(FFormFile).find(".lfm") != std::string::npos) GetForm(FFormFile);
}

void TF_LCLWindowDisplay::FreeForm() {
    if (FForm) {
        // The root is removed only while it still has a parent.
        if (FForm->Root().get_parent()) backLayout.remove(FForm->Root());
        FForm.reset();
    }
}

int TF_LCLWindowDisplay::ScalePercent() const {
    int p = 100;
    // "150" gives 150. An empty text, "abc", "0" or "-5" all give 100.
    if (!TryStrToInt(std::string(cbScale.get_active_text()), p) || p <= 0) p = 100;
    return p;
}

void TF_LCLWindowDisplay::SetScale(int percent) { cbScale.set_active_text(std::to_string(percent)); }

// Activating one button deactivates the other. The toggled handler of the newly active button then
// reloads the form.
void TF_LCLWindowDisplay::SetRunTimeView(bool runTime) { (runTime ? rtButton : dtButton).set_active(true); }

// Returns the widget's font height in pixels. An absolute size is rounded. A point size is
// converted at the screen's dpi, defaulting to 96: 10 pt gives 10*96/72 = 13.33, which becomes 13.
// With no size at all, the result is 13.
int TF_LCLWindowDisplay::DefaultFontPx() {
    const Pango::FontDescription f = get_style() ? get_style()->get_font() : Pango::FontDescription();
    const double size = static_cast<double>(f.get_size()) / Pango::SCALE;
    if (size <= 0) return 13;
    if (f.get_size_is_absolute()) return static_cast<int>(size + 0.5);
    double dpi = Gdk::Screen::get_default() ? Gdk::Screen::get_default()->get_resolution() : 96;
    if (dpi <= 0) dpi = 96;
    return static_cast<int>(size * dpi / 72 + 0.5);
}

// Builds and shows the form as read, at the chosen scale, framed at its place.
void TF_LCLWindowDisplay::ShowForm() {
    // Any earlier form leaves the layout first, so only one form is shown. Without FOriginal
    // nothing is shown.
    FreeForm();
    if (!FOriginal) return;
    const int p = ScalePercent();
    // Each call scales a fresh copy of the unscaled tree, so scales never compound. Choosing 150
    // and then 50 shows 50% of the original, not 75%.
    FView.FRoot = CloneLfm(*FOriginal);
    ScaleLfm(*FView.FRoot, p, 100, DefaultFontPx());
    // The design size and border extra scale in the same way, with rounding: a width of 321 at
    // 150% gives 481.5, which rounds to 482.
    FView.FDesignWidth = static_cast<int>(MulDiv(FOrigDesignW, p, 100));
    FView.FDesignHeight = static_cast<int>(MulDiv(FOrigDesignH, p, 100));
    FView.FBorderExtra = static_cast<int>(MulDiv(FOrigBorder, p, 100));
    FForm = BuildLoadedForm(FView);
    if (!FForm) return;
    HookAllComponents(FView, *FForm);
    backLayout.put(FForm->Root(), kFormLeft, kFormTop);
    FForm->Root().show();
    // The frame is placed at (-2,0) and the form at (4,6). A frame 12 larger leaves a 6-pixel band
    // on each side, which is exactly where the 6-pixel stroke is drawn.
    sFrame.set_size_request(FForm->Width + 12, FForm->Height + 12);
    sFrame.show();
    // Behind the form, so it takes none of its clicks.
    if (auto fw = sFrame.get_window()) fw->lower();
    // The scrollable size covers the form's offset plus the frame margin, so the right and bottom
    // edges of the frame can be scrolled into view.
    backLayout.set_size(FForm->Width + kFormLeft + 12, FForm->Height + kFormTop + 12);
    try {
        // An error while preparing is only reported. The form built above stays on screen.
        PrepareLoadedForm(FView, *FView.FRoot, rtButton.get_active());
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TF_LCLWindowDisplay::RefreshMissing() {
    const MissingStrip s = MissingStripFor(FLoadedOk, FView.FMissing);
    lbMissing.set_visible(s.ListVisible);
    lbMissing.SetItems(s.Items);
    // Stored separately so MissingStripHeight can report the height that was last requested.
    FStripHeight = s.Height;
    pnMissing.set_size_request(-1, s.Height);
    Panel2Caption.set_text(s.Header);
}

void TF_LCLWindowDisplay::GetForm(const std::string& fileName) {
    pnDFMInfo.show();
    pnSrc.show();
    // Loading is skipped only when the label already shows exactly this text. dtButtonClick clears
    // the label to force a reload of the same name.
    if (lbFileName.get_text() == fileName) {
        pnDFMInfo.hide();
        pnSrc.hide();
        return;
    }
    lbFileName.set_text(MakeValidUtf8(ExtractFileName(fileName)));
    pnFileName.show();
    FreeForm();
    FOriginal.reset();
    FView.FRoot.reset();
    // Success needs both a true result and a root tree.
    FLoadedOk = LoadForm(FView, fileName, rtButton.get_active()) && FView.FRoot;
    lbCut.hide();
    if (FLoadedOk) {
        bnDFM.set_active(true);
        // Moving the tree leaves FView.FRoot null until ShowForm puts a scaled clone there.
        FOriginal = std::move(FView.FRoot);
        // Thousands of controls would keep the program busy for seconds.
        if (const int leftOut = LimitComponents(*FOriginal); leftOut > 0) {
            lbCut.set_text(ComponentLimitText(leftOut));
            lbCut.show();
        }
        // The unscaled sizes are kept so ShowForm can scale from them on every change.
        FOrigDesignW = FView.FDesignWidth;
        FOrigDesignH = FView.FDesignHeight;
        FOrigBorder = FView.FBorderExtra;
        ShowForm();
    } else {
        // The form was already freed above. After a failed load, the strip lists the entries from
        // FMissing, where Fail puts its "Fehler: " text.
        sFrame.hide();
    }
    RefreshMissing();
}

void TF_LCLWindowDisplay::dtButtonClick() {
    // Builds the .lfm companion of the shown name in FFormFile's directory. When that file does
    // not exist, only the scale or the view changes, applied to the tree already loaded.
    const std::string path = CompanionPath(ExtractFilePath(FFormFile) + std::string(lbFileName.get_text()), ".lfm");
    if (!FileExists(path)) {
        ShowForm();  // the form as it is, at the chosen scale
        return;
    }
    // Loaded again even when the name is the one shown.
    lbFileName.set_text("");
    GetForm(path);
}

void TF_LCLWindowDisplay::bnDFMClick() { Timer1.Start(); }

void TF_LCLWindowDisplay::cbScaleChange() { dtButtonClick(); }

// With no host, the message is built locally. For an ID "7", a counter going from 2 to 3, kind '@'
// and text "Button1", the message is "7:3@Button1".
void TF_LCLWindowDisplay::Send(char kind, const std::string& text) {
    std::string message;
    if (LiveViewerHost* host = Host()) {
        message = host->PostViewerMessage(FInstanceID, kind, text);
    } else {
        ++ViewerMessageCounter;
        message = FInstanceID + ":" + std::to_string(ViewerMessageCounter) + kind + text;
    }
    if (OnMessage) OnMessage(message);
}

void TF_LCLWindowDisplay::ObjectMouseDown(const LfmComponent& sender, const ViewerClick& click) {
    // Button 3 opens the events popup and button 1 selects an object. Any other button is ignored.
    if (click.Button == 3) {
        AnKlickEventClick(sender, click);
        return;
    }
    if (click.Button != 1) return;
    const LeftClick l = ObjectLeftClick(sender);
    Label1.set_text(MakeValidUtf8(l.Label));
    Send('@', l.ObjectName);
}

// Builds the menu recursively. A "-" caption becomes a separator and a non-empty Sub becomes a
// submenu. Jump items capture a copy of their caption, because the entries vector does not outlive
// the menu.
void TF_LCLWindowDisplay::FillPopup(Gtk::MenuShell& shell, const std::vector<PopupEntry>& items) {
    for (const PopupEntry& e : items) {
        if (e.Caption == "-") {
            shell.append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
            continue;
        }
        auto* item = Gtk::manage(new Gtk::MenuItem(MnemonicToGtk(MakeValidUtf8(e.Caption)), true));
        if (!e.Hint.empty()) item->set_tooltip_text(MakeValidUtf8(e.Hint));
        if (e.Jump) {
            const std::string caption = e.Caption;
            item->signal_activate().connect(Guarded([this, caption] { bngotoProcClick(caption); }));
        }
        if (!e.Sub.empty()) {
            auto* sub = Gtk::manage(new Gtk::Menu());
            FillPopup(*sub, e.Sub);
            item->set_submenu(*sub);
        }
        shell.append(*item);
    }
}

void TF_LCLWindowDisplay::AnKlickEventClick(const LfmComponent& sender, const ViewerClick& click) {
    const ClickPopup p = AnKlickEventPopup(FView, sender);
    if (p.SetLabel) Label1.set_text(MakeValidUtf8(p.Label));
    if (!p.Show) return;
    // PopEvents is reused for every right click, so the items from the previous popup are removed
    // first.
    for (Gtk::Widget* w : PopEvents.get_children()) PopEvents.remove(*w);
    FillPopup(PopEvents, p.Items);
    PopEvents.show_all();
    // The press's own time keeps the menu open when the button is let go.
    PopEvents.popup(static_cast<guint>(click.Button), click.Time);
}

void TF_LCLWindowDisplay::bngotoProcClick(const std::string& caption) {
    Send(':', ViewerJumpText(caption));
}

void TF_LCLWindowDisplay::FehlendeKlasseninZwischenablagekopieren1Click() {
    if (!FLoadedOk) return;
    // Copies what RefreshMissing last put into the list, so nothing is copied after a failed load
    // or when no entry qualifies.
    const std::string text = MissingClassesClipboardText(lbMissing.Items());
    if (text.empty()) return;
    Gtk::Clipboard::get()->set_text(text);
}

void TF_LCLWindowDisplay::FormalsScreenshotinZwAblage1Click() {
    if (!FLoadedOk || !FForm) return;
    Gtk::Widget& root = FForm->Root();
    // A snapshot needs a realized, mapped widget with a positive size.
    if (!root.get_realized() || !root.get_mapped()) return;
    const int w = root.get_allocation().get_width(), h = root.get_allocation().get_height();
    if (w <= 0 || h <= 0) return;
    // Drawn off screen, so parts scrolled out of view or covered come out right as well.
    GdkRectangle clip{0, 0, w, h};
    GdkPixmap* pm = gtk_widget_get_snapshot(root.gobj(), &clip);
    if (!pm) return;
    GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, GDK_DRAWABLE(pm), nullptr, 0, 0, 0, 0, w, h);
    // The pixmap is no longer needed once its pixels are in the pixbuf. Glib::wrap takes over the
    // pixbuf's reference.
    g_object_unref(pm);
    if (!pb) return;
    Gtk::Clipboard::get()->set_image(Glib::wrap(pb));
}

void SetLiveViewerHost(LiveViewerHost* host) { Host() = host; }

// The host box only holds a reference to the viewer. The returned pointer owns it.
std::unique_ptr<Gtk::Widget> MakeLiveViewer(const std::string& startString, Gtk::Box& host) {
    auto viewer = std::make_unique<TF_LCLWindowDisplay>(startString);
    host.pack_start(*viewer, Gtk::PACK_EXPAND_WIDGET);
    viewer->show();
    return viewer;
}

}  // namespace qavi
