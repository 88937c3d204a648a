// The document tabs: tab 0 "Manager", tab 1 "Editor", tab n + 2 for editor page n.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qavi {

constexpr int ManagerTab = 0;
constexpr int EditorTab = 1;
constexpr int FirstPageTab = 2;

constexpr int TabOfPage(int page) { return page + FirstPageTab; }
constexpr int PageOfTab(int tab) { return tab >= FirstPageTab ? tab - FirstPageTab : -1; }

enum class TabKind { Manager, Editor, Page, None };
// What a selected tab stands for; a page tab without its page counts as None.
TabKind KindOfTab(int tab, int pageCount);

// The caption of a page's tab: the file name part of the name shown on the page.
std::string PageTabCaption(const std::string& shownName);

// The name of a new source file: "Unit" + number + ".pas" in dataDir, the number counted up
// from counter + 1 while a file of that name exists or an open page holds the name.
// counter is raised by one per new file.
std::string NewSourceFileName(const std::string& dataDir, int& counter,
                              const std::function<bool(const std::string&)>& heldByPage);

// The editor pages in tab order. Page is a window with a public FFileName.
template <class Page>
class PageList {
public:
    int Count() const { return static_cast<int>(pages_.size()); }
    bool Empty() const { return pages_.empty(); }
    Page* At(int i) const { return i >= 0 && i < Count() ? pages_[i].get() : nullptr; }

    // Appends a page and returns its index.
    int Add(std::unique_ptr<Page> p) {
        pages_.push_back(std::move(p));
        return Count() - 1;
    }

    int IndexOf(const Page* p) const {
        for (int i = 0; i < Count(); ++i)
            if (pages_[i].get() == p) return i;
        return -1;
    }

    // The first page showing exactly this file name (case-sensitive); -1 when none.
    int FindFile(const std::string& fileName) const {
        for (int i = 0; i < Count(); ++i)
            if (pages_[i]->FFileName == fileName) return i;
        return -1;
    }

    // p when it is one of the pages, else none.
    Page* Checked(Page* p) const { return IndexOf(p) >= 0 ? p : nullptr; }

    // Removes page i and hands it back; current is cleared when it was that page, and
    // always when no page is left.
    std::unique_ptr<Page> Take(int i, Page*& current) {
        if (i < 0 || i >= Count()) return nullptr;
        std::unique_ptr<Page> p = std::move(pages_[i]);
        pages_.erase(pages_.begin() + i);
        if (current == p.get() || pages_.empty()) current = nullptr;
        return p;
    }

private:
    std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace qavi
