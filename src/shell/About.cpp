/*
 * Builds an about box in the constructor: an icon, the product name and build stamp, a four-row
 * contact table and an OK button. FormCreate then fills the texts from AboutContacts::Current and
 * shows only the rows whose value is not empty. The homepage value sits in an event box so it can
 * take clicks and show a hand cursor; a left click opens the address. ShowModal runs the dialog
 * and hides it afterwards, returning the response.
 */
#include "shell/About.h"

#include <gdkmm/cursor.h>
#include <glibmm/markup.h>
#include <gtkmm/separator.h>
#include <gtkmm/stock.h>
#include <gtkmm/table.h>

#include "common/ModalRun.h"
#include "common/Programs.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"

#ifndef QAVI_ABOUT_HOMEPAGE
// Each contact left undefined at build time is empty, so its row stays hidden.
#define QAVI_ABOUT_HOMEPAGE ""
#endif
#ifndef QAVI_ABOUT_EMAIL
#define QAVI_ABOUT_EMAIL ""
#endif
#ifndef QAVI_ABOUT_PHONE
#define QAVI_ABOUT_PHONE ""
#endif
#ifndef QAVI_ABOUT_FAX
#define QAVI_ABOUT_FAX ""
#endif

namespace qavi {

AboutContacts& AboutContacts::Current() {
    // Created on the first call and returned by non-const reference, so callers can change the
    // values before FormCreate reads them.
    static AboutContacts c{QAVI_ABOUT_HOMEPAGE, QAVI_ABOUT_EMAIL, QAVI_ABOUT_PHONE, QAVI_ABOUT_FAX};
    return c;
}

Tf_About::Tf_About(Gtk::Window* owner)
    : Label8("Homepage:", Gtk::ALIGN_LEFT),
      Label4("eMail:", Gtk::ALIGN_LEFT),
      Label15("Tel:", Gtk::ALIGN_LEFT),
      Label10("Fax:", Gtk::ALIGN_LEFT) {
    set_name("f_About");
    set_title("Info über...");
    set_modal(true);
    set_resizable(false);
    set_size_request(406, 277);  // a window that cannot be resized takes its size request
    set_position(Gtk::WIN_POS_CENTER);
    if (owner) set_transient_for(*owner);
    get_vbox()->modify_font(Pango::FontDescription("Arial 9"));

    Image1.set(Gtk::Stock::EDIT, Gtk::ICON_SIZE_DND);  // 32 x 32
    Pango::FontDescription big("Arial Bold");
    // Pango sizes are in units of PANGO_SCALE, so this is an absolute 16.
    big.set_absolute_size(16 * PANGO_SCALE);
    ProductName.modify_font(big);
    ProductName.set_alignment(0, 0.5);
    lbBuild.set_alignment(0, 0.5);
    auto* head = Gtk::manage(new Gtk::Table(2, 2, false));
    head->set_col_spacings(12);
    // The icon spans both header rows and keeps its own size.
    head->attach(Image1, 0, 1, 0, 2, Gtk::SHRINK, Gtk::SHRINK);
    head->attach(ProductName, 1, 2, 0, 1);
    head->attach(lbBuild, 1, 2, 1, 2);
    auto* box = get_vbox();
    box->set_spacing(8);
    box->set_border_width(10);
    box->pack_start(*head, false, false);
    box->pack_start(*Gtk::manage(new Gtk::HSeparator()), false, false);  // Shape1

    // The link: hand cursor, bold and underlined.
    Label9.set_alignment(0, 0.5);
    // Without its own visible window the box draws nothing; the cursor must wait for realize,
    // since there is no GDK window before that.
    Label9Box.set_visible_window(false);
    Label9Box.add(Label9);
    // Without this mask the box would get no button presses.
    Label9Box.add_events(Gdk::BUTTON_PRESS_MASK);
    Label9Box.signal_realize().connect(Guarded([this] {
        if (Glib::RefPtr<Gdk::Window> w = Label9Box.get_window()) w->set_cursor(Gdk::Cursor(Gdk::HAND2));
    }));
    Label9Box.signal_button_press_event().connect(GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) {
        // Other buttons return false, so the press goes on to other handlers.
        if (e->button != 1) return false;
        Label9Click();
        return true;
    }));
    auto* rows = Gtk::manage(new Gtk::Table(4, 2, false));
    rows->set_col_spacings(12);
    rows->set_row_spacings(4);
    struct Row {
        Gtk::Label& caption;
        Gtk::Widget& value;
    };
    const Row table[] = {{Label8, Label9Box}, {Label4, lbEMail}, {Label15, lbPhone}, {Label10, lbFax}};
    for (int i = 0; i < 4; ++i) {
        rows->attach(table[i].caption, 0, 1, i, i + 1, Gtk::FILL, Gtk::SHRINK);
        rows->attach(table[i].value, 1, 2, i, i + 1);
        // Keeps show_all below from showing the rows; FormCreate decides which ones appear.
        table[i].caption.set_no_show_all(true);
        table[i].value.set_no_show_all(true);
    }
    for (Gtk::Label* l : {&lbEMail, &lbPhone, &lbFax}) {
        l->set_alignment(0, 0.5);
        // Selectable, so the values can be copied.
        l->set_selectable(true);
    }
    box->pack_start(*rows, false, false);
    box->pack_start(*Gtk::manage(new Gtk::HSeparator()), false, false);  // Shape2
    // Packed from the end, this separator sits at the bottom of the content, above the buttons.
    box->pack_end(*Gtk::manage(new Gtk::HSeparator()), false, false);    // Shape3

    OKButton = add_button("_Ok", Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);
    box->show_all();
    FormCreate();
}

void Tf_About::FormCreate() {
    ProductName.set_text("Qavi & Editor 2.02");
    lbBuild.set_text("(Build: 2017/03/1518:11:37)");
    const AboutContacts& c = AboutContacts::Current();
    // Escaped, so characters such as "&" or "<" in the address cannot break the markup.
    Label9.set_markup("<b><u>" + Glib::Markup::escape_text(c.Homepage) + "</u></b>");
    lbEMail.set_text(c.EMail);
    lbPhone.set_text(c.Phone);
    lbFax.set_text(c.Fax);
    struct Row {
        Gtk::Widget& caption;
        Gtk::Widget& value;
        const std::string& text;
    };
    const Row rows[] = {{Label8, Label9, c.Homepage}, {Label4, lbEMail, c.EMail}, {Label15, lbPhone, c.Phone},
                        {Label10, lbFax, c.Fax}};
    for (const Row& r : rows) {
        r.caption.set_visible(!r.text.empty());
        r.value.set_visible(!r.text.empty());
    }
    // The box was also excluded from show_all, so it needs its own visibility besides Label9's.
    Label9Box.set_visible(!c.Homepage.empty());
    // Focus on OK lets Enter close the box at once.
    OKButton->grab_focus();
}

void Tf_About::Label9Click() {
    const std::string url = AboutContacts::Current().Homepage;
    // Without an address a click does nothing.
    if (url.empty()) return;
    try {
        OpenDocumentSafe(url);
    } catch (const ProgramError& e) {
        // An opener failure becomes an error box; other exceptions pass on to the caller.
        ShowError(e.what());
    }
}

int Tf_About::ShowModal() {
    const int r = RunModal(*this);
    // Hidden after the run, so the same dialog can be shown again.
    hide();
    return r;
}

}  // namespace qavi
