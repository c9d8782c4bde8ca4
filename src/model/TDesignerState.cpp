#include "model/TDesignerState.h"

#include "base/EOutOfResources.h"
#include "base/TStreamLimits.h"
#include "model/TComponent.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeNode.h"
#include "model/TTreeNodes.h"
#include "model/TTreeView.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// The properties a rebuild carries over from the old item (or the template), in this order.
// The new item has no parent yet, so no sibling rule acts.
void CopyRebuildProperties(const TMenuItem& source, TMenuItem& item)
{
    if (source.HasBitmap())
        item.SetBitmap(source.Bitmap());
    item.SetVisible(source.Visible());
    item.SetEnabled(source.Enabled());
    item.SetRadioItem(source.RadioItem());
    item.SetDefault(source.Default());
    item.SetChecked(source.Checked());
    item.SetGroupIndex(source.GroupIndex());
    item.SetBreak(source.Break());
}

const TMenuItem* TopOf(const TMenuItem* item)
{
    if (!item)
        return nullptr;
    while (item->Parent())
        item = item->Parent();
    return item;
}

// An item path with the number of its segments: "" is no segment for the root but one (an
// empty caption) for a node captioned "", and joining tells the two apart.
struct TPathParts {
    std::string Text;
    std::size_t Segments = 0;
};

TPathParts Joined(const TPathParts& head, const TPathParts& tail)
{
    if (head.Segments == 0)
        return tail;
    if (tail.Segments == 0)
        return head;
    return {head.Text + TDesignerState::PathSeparator + tail.Text, head.Segments + tail.Segments};
}

std::size_t SegmentCount(const TTreeNode* node)
{
    std::size_t segments = 0;
    for (; node; node = node->Parent())
        if (node->Text() != TDesignerState::MarkerCaption)
            ++segments;
    return segments;
}

} // namespace

// The moved nodes of a drop, for the rebuild that follows it: each new item path of a moved node
// with the item that the node's old path named (nullptr: none, the node takes TemplateItem). All
// the new paths start with the dragged node's new path, which keeps the lookups of the walk off
// the nodes that did not move.
struct TDesignerState::TMovedSources {
    struct TSource {
        const TMenuItem* OldItem = nullptr; // what the old path of the moved nodes named
        bool Decided = false;               // the walk has made an item with this path
        const TMenuItem* Item = nullptr;    // what every node with this path copies then
    };
    const TTreeNode* Dragged = nullptr;
    // For a paste: the pasted nodes (Dragged is not used then).
    const std::unordered_set<const TTreeNode*>* Pasted = nullptr;
    std::string Prefix;
    std::size_t MinLength = std::string::npos;
    std::size_t MaxLength = 0;
    std::unordered_map<std::string, TSource> ByPath;

    TSource* Find(const std::string& path)
    {
        if (path.size() < MinLength || path.size() > MaxLength || !path.starts_with(Prefix))
            return nullptr;
        const auto found = ByPath.find(path);
        return found == ByPath.end() ? nullptr : &found->second;
    }
};

// The captions that the children of one parent have, collected once, and the captions a command
// gives its new children there as it goes. For each caption that was numbered, the number it got:
// every lower number was taken then and stays taken (captions are only added here), so the next
// one of the same caption starts after it. A paste of many equal lines thus numbers them in
// linear time.
class TDesignerState::TTakenCaptions {
public:
    TTakenCaptions(const TTreeView& outline, const TTreeNode* parent)
    {
        const TTreeNode* first = parent ? parent->GetFirstChild() : outline.Items().GetFirstNode();
        for (const TTreeNode* sibling = first; sibling; sibling = sibling->GetNextSibling())
            FTaken.insert(sibling->Text());
    }

    // caption, or the first free numbered form of it (see UniqueCaption); taken from now on.
    std::string Take(const std::string& caption)
    {
        if (caption == SeparatorCaption || caption == MarkerCaption)
            return caption;
        if (FTaken.insert(caption).second)
            return caption;
        std::size_t& last = FLastNumber.try_emplace(caption, 1).first->second;
        for (std::size_t number = last + 1;; ++number) {
            std::string suffix(1, ' ');
            suffix += std::to_string(number);
            std::string candidate(caption, 0, std::min(caption.size(), TStreamLimits::MaxCaptionBytes - suffix.size()));
            candidate += suffix;
            if (FTaken.insert(candidate).second) {
                last = number;
                return candidate;
            }
        }
    }

private:
    std::unordered_set<std::string> FTaken;
    std::unordered_map<std::string, std::size_t> FLastNumber;
};

TDesignerState::TDesignerState(TComponent* owner, TTreeView* outline) : FOwner(owner), FOutline(outline)
{
    auto menu = std::make_unique<TPopupMenu>(owner);
    auto blank = std::make_unique<TMenuItem>(owner);
    FListenerId = TComponent::AddDestroyListener([this](TComponent* component) { ComponentDestroying(component); });
    FDesignMenu = menu.release();
    FTemplateItem = blank.get();
    if (owner)
        blank.release();
    else
        FTemplateCopy = std::move(blank);
}

TDesignerState::~TDesignerState()
{
    TComponent::RemoveDestroyListener(FListenerId);
    FClosing = true;
    const std::vector<TPopupMenu*> retired = std::move(FRetired);
    for (TPopupMenu* menu : retired)
        delete menu;
    FDetached.clear();
    if (FDesignMenu && !FDesignMenu->Owner())
        delete FDesignMenu;
    FTemplateCopy.reset();
}

void TDesignerState::ComponentDestroying(TComponent* component)
{
    if (FClosing)
        return;
    if (component == FOwner) {
        // Its components follow one by one and are handled as they go.
        FOwner = nullptr;
        return;
    }
    if (component == FDesignMenu)
        FDesignMenu = nullptr;
    const auto retired = std::find(FRetired.begin(), FRetired.end(), component);
    if (retired != FRetired.end())
        FRetired.erase(retired);
    for (auto it = FDetached.begin(); it != FDetached.end(); ++it)
        if (it->get() == component) {
            (void)it->release(); // someone else is destroying it
            FDetached.erase(it);
            break;
        }
    if (component == static_cast<TComponent*>(FCurrentItem))
        FCurrentItem = nullptr;
    if (component == static_cast<TComponent*>(FTemplateItem) && FTemplateItem != FTemplateCopy.get()) {
        // The item is still whole here (its destructor has just begun): keep its properties.
        try {
            auto copy = std::make_unique<TMenuItem>(nullptr);
            copy->AssignProperties(*FTemplateItem);
            FTemplateItem = copy.get();
            std::swap(FTemplateCopy, copy);
        } catch (...) {
            // Out of memory while copying: rebuilds fall back to default properties.
            FTemplateItem = nullptr;
        }
    }
}

void TDesignerState::SetTemplateItem(TMenuItem* item)
{
    std::unique_ptr<TMenuItem> previousCopy;
    if (!item) {
        auto blank = std::make_unique<TMenuItem>(nullptr);
        item = blank.get();
        previousCopy = std::move(FTemplateCopy);
        FTemplateCopy = std::move(blank);
    } else if (FTemplateCopy && FTemplateCopy.get() != item) {
        previousCopy = std::move(FTemplateCopy);
    }
    FTemplateItem = item;
    previousCopy.reset();
    ReleaseUnreferenced();
}

bool TDesignerState::TemplateInside(const TMenuItem* top) const { return top && TopOf(FTemplateItem) == top; }

void TDesignerState::ReleaseUnreferenced()
{
    const TMenuItem* top = TopOf(FTemplateItem);
    std::vector<TPopupMenu*> releaseMenus;
    std::erase_if(FRetired, [&](TPopupMenu* menu) {
        if (menu->Items() == top)
            return false;
        releaseMenus.push_back(menu);
        return true;
    });
    std::vector<std::unique_ptr<TMenuItem>> releaseItems;
    for (auto& item : FDetached)
        if (item.get() != top)
            releaseItems.push_back(std::move(item));
    std::erase(FDetached, nullptr);
    // Destroyed only now, with the lists already consistent (the destroy listener looks at them).
    for (TPopupMenu* menu : releaseMenus)
        delete menu;
    releaseItems.clear();
}

void TDesignerState::Retire(TPopupMenu* menu)
{
    FRetired.push_back(menu);
    ReleaseUnreferenced();
}

void TDesignerState::DisownSubtree(TMenuItem* item)
{
    std::vector<TMenuItem*> stack{item};
    while (!stack.empty()) {
        TMenuItem* current = stack.back();
        stack.pop_back();
        if (TComponent* owner = current->Owner())
            owner->RemoveComponent(current);
        stack.insert(stack.end(), current->Children().begin(), current->Children().end());
    }
}

bool TDesignerState::IsMarker(const TTreeNode* node) { return node->Text() == MarkerCaption; }

void TDesignerState::SrNodeTree(const TTreeNode* node, std::string& working, std::string& output)
{
    if (!node)
        return;
    std::string prefix;
    AppendPath(node, prefix);
    if (!prefix.empty())
        prefix += PathSeparator;
    working.insert(0, prefix);
    output = working.size() >= 2 ? working.substr(0, working.size() - 2) : std::string();
}

void TDesignerState::AppendPath(const TTreeNode* node, std::string& path)
{
    // Captions from the top level down, without recursion: first the length, then the bytes.
    std::size_t length = 0;
    std::size_t segments = 0;
    for (const TTreeNode* up = node; up; up = up->Parent())
        if (!IsMarker(up)) {
            length += up->Text().size();
            ++segments;
        }
    if (segments == 0)
        return;
    const std::size_t separator = std::char_traits<char>::length(PathSeparator);
    const std::size_t start = path.size();
    path.resize(start + length + (segments - 1) * separator);
    std::size_t end = path.size();
    bool last = true;
    for (const TTreeNode* up = node; up; up = up->Parent()) {
        if (IsMarker(up))
            continue;
        if (!last) {
            end -= separator;
            path.replace(end, separator, PathSeparator);
        }
        last = false;
        const std::string& text = up->Text();
        end -= text.size();
        path.replace(end, text.size(), text);
    }
}

std::string TDesignerState::ItemPath(const TTreeNode* node)
{
    std::string path;
    if (node)
        AppendPath(node, path);
    return path;
}

// Calls visit(segment, last) for each segment of path followed by "=>", that is for the texts
// between the separators of path, the last one included even when empty; stops when visit
// answers false.
template <class Visit> static void ForEachSegment(const std::string& path, Visit&& visit)
{
    const std::string_view whole = path;
    const std::size_t separator = std::char_traits<char>::length(TDesignerState::PathSeparator);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = whole.find(TDesignerState::PathSeparator, start);
        const bool last = end == std::string_view::npos;
        if (!visit(whole.substr(start, last ? std::string_view::npos : end - start), last) || last)
            return;
        start = end + separator;
    }
}

TMenuItem* TDesignerState::FindNode(const std::string& path, bool create)
{
    if (!FDesignMenu)
        return nullptr;
    TMenuItem* current = FDesignMenu->Items();
    ForEachSegment(path, [&](std::string_view segment, bool) {
        TMenuItem* found = segment == SeparatorCaption ? nullptr : current->Find(segment);
        if (!found && create) {
            auto item = std::make_unique<TMenuItem>(FOwner);
            item->SetCaption(std::string(segment));
            current->Add(item.get());
            found = item.release();
        }
        current = found;
        return current != nullptr;
    });
    return current;
}

TMenuItem* TDesignerState::DelNode(const std::string& path)
{
    if (!FDesignMenu)
        return nullptr;
    TMenuItem* current = FDesignMenu->Items();
    ForEachSegment(path, [&](std::string_view segment, bool last) {
        TMenuItem* found = current->Find(segment);
        if (!found)
            return false;
        if (!last) {
            current = found;
            return true;
        }
        current->Remove(found);
        // The detached subtree belongs to this state from now on, not to whatever component
        // owned its items (a menu read from a file owns them all).
        std::unique_ptr<TMenuItem> detached(found);
        DisownSubtree(found);
        FDetached.push_back(std::move(detached));
        ReleaseUnreferenced();
        return false;
    });
    return current;
}

void TDesignerState::MenuRebuild() { Rebuild(nullptr); }

void TDesignerState::Rebuild(TMovedSources* moved)
{
    auto menu = std::make_unique<TPopupMenu>(FOwner);
    if (FDesignMenu)
        menu->SetAlignment(FDesignMenu->Alignment()); // the alignment chosen outlives the rebuild
    if (FOutline)
        Walk(FOutline->Items().GetFirstNode(), menu->Items(), moved);
    // The walk completed: the new menu becomes DesignMenu. (On an error the partly built menu
    // is destroyed on the way out; nothing can refer into it.)
    TPopupMenu* old = FDesignMenu;
    FDesignMenu = menu.release();
    if (old)
        Retire(old);
    ResolveSelected();
}

void TDesignerState::GetBranch(TTreeNode* node, TMenuItem* receiver) { Walk(node, receiver, nullptr); }

void TDesignerState::Walk(TTreeNode* node, TMenuItem* receiver, TMovedSources* moved)
{
    if (!node || !receiver)
        return;
    const std::size_t limit =
        std::max(MinRebuildItemLimit, MaxRebuildItemsPerNode * static_cast<std::size_t>(node->Owner()->Count()));
    std::size_t made = 0;
    // One frame per run of siblings being walked: the node to make next and the item receiving it.
    struct Frame {
        TTreeNode* node;
        TMenuItem* receiver;
    };
    std::vector<Frame> stack{{node, receiver}};
    while (!stack.empty()) {
        TTreeNode* current = stack.back().node;
        if (current && IsMarker(current))
            current = current->GetNext(); // once: the replacement is made even if it is a marker
        if (!current) {
            stack.pop_back();
            continue;
        }
        TMenuItem* into = stack.back().receiver;
        stack.back().node = current->GetNextSibling();
        if (++made > limit)
            throw EOutOfResources("The menu would have more than " + std::to_string(limit) + " items");
        auto item = std::make_unique<TMenuItem>(nullptr);
        item->SetCaption(current->Text());
        FCurrentPath.clear();
        AppendPath(current, FCurrentPath);
        const TMenuItem* source = nullptr;
        if (TMovedSources::TSource* path = moved ? moved->Find(FCurrentPath) : nullptr) {
            // A path that moved nodes have now: the first node made with it decides, a moved
            // node by its old item, another node by its own path, as for any path.
            if (!path->Decided) {
                const bool isMoved = moved->Pasted ? moved->Pasted->contains(current)
                                                   : current == moved->Dragged || current->HasAsParent(moved->Dragged);
                path->Item = isMoved ? path->OldItem : FindNode(FCurrentPath, false);
                path->Decided = true;
            }
            source = path->Item;
        } else {
            source = FindNode(FCurrentPath, false);
        }
        if (!source)
            source = FTemplateItem;
        if (source)
            CopyRebuildProperties(*source, *item);
        into->Add(item.get());
        TMenuItem* made_item = item.release();
        if (current->HasChildren())
            stack.push_back({current->GetFirstChild(), made_item});
    }
}

TMenuItem* TDesignerState::ResolveSelected()
{
    TTreeNode* node = FOutline ? FOutline->Selected() : nullptr;
    if (!node) {
        FCurrentPath.clear();
        FCurrentItem = nullptr;
        return nullptr;
    }
    FCurrentPath = ItemPath(node);
    FCurrentItem = FindNode(FCurrentPath, false);
    return FCurrentItem;
}

TPopupMenu* TDesignerState::NewDesignMenu()
{
    auto menu = std::make_unique<TPopupMenu>(FOwner);
    TPopupMenu* old = FDesignMenu;
    FDesignMenu = menu.release();
    FCurrentItem = nullptr;
    // If TemplateItem is one of its items, the destroy listener keeps a copy of it.
    delete old;
    return FDesignMenu;
}

void TDesignerState::AdoptDesignMenu(std::unique_ptr<TPopupMenu> menu)
{
    TPopupMenu* old = FDesignMenu;
    // The previous menu's name is free for the new one; it is taken back if the new one clashes
    // with another component.
    const std::string oldName = old ? old->Name() : std::string();
    if (old)
        old->SetName(std::string());
    try {
        if (FOwner)
            FOwner->InsertComponent(menu.get());
    } catch (...) {
        if (old)
            old->SetName(oldName);
        throw;
    }
    FDesignMenu = menu.release();
    FCurrentItem = nullptr;
    // If TemplateItem is one of its items, the destroy listener keeps a copy of it.
    delete old;
}

TDesignerState::TAdded TDesignerState::AddNode(TTreeNode* parent, const std::string& caption)
{
    if (!FOutline)
        return {};
    TTreeNode* node = FOutline->Items().AddChild(parent, caption);
    if (parent)
        parent->Expand();
    FCurrentPath = ItemPath(node);
    FCurrentItem = FindNode(FCurrentPath, false);
    if (FCurrentItem)
        return {node, false};
    FCurrentItem = FindNode(FCurrentPath, true);
    if (FCurrentItem)
        FCurrentItem->SetOnClick(FNewItemClick);
    return {node, FCurrentItem != nullptr};
}

TMenuItem* TDesignerState::DeleteNode(TTreeNode* node)
{
    if (!node) {
        FCurrentPath.clear();
        FCurrentItem = nullptr;
        return nullptr;
    }
    FCurrentPath = ItemPath(node);
    TMenuItem* parent = DelNode(FCurrentPath);
    FCurrentItem = parent;
    node->Owner()->Delete(node);
    return parent;
}

void TDesignerState::DropOn(TTreeNode* target)
{
    TTreeNode* dragged = FOutline ? FOutline->Selected() : nullptr;
    if (!target || !dragged)
        return;
    FCurrentPath = ItemPath(dragged);
    const std::size_t oldSegments = SegmentCount(dragged);
    // Without creation: a drop adds nothing to the menu. A node whose path names no item (a
    // separator, the root) lends a blank item to the nodes that are new.
    TMenuItem* item = FindNode(FCurrentPath, false);
    FCurrentItem = item;
    SetTemplateItem(item);
    if (!target->Parent()) {
        if (TTreeNode* first = target->GetFirstChild())
            dragged->MoveTo(first, naAddFirst);
    } else {
        if (target == dragged->Parent())
            return;
        if (target->HasChildren())
            dragged->MoveTo(target->GetFirstChild(), naAddFirst);
        else
            dragged->MoveTo(target, naInsert);
    }
    RebuildMoved(dragged, FCurrentPath, oldSegments);
}

void TDesignerState::RebuildMoved(TTreeNode* dragged, const std::string& oldPathText, std::size_t oldSegments)
{
    const TPathParts oldPath{oldPathText, oldSegments};
    const TPathParts newPath{ItemPath(dragged), SegmentCount(dragged)};
    if (newPath.Text == oldPath.Text && newPath.Segments == oldPath.Segments) {
        Rebuild(nullptr); // every path is as it was
        return;
    }
    // Every node of the moved subtree, with its path relative to the dragged node: its old path
    // names the item whose properties it keeps at its new path.
    TMovedSources moved;
    moved.Dragged = dragged;
    moved.Prefix = newPath.Text;
    struct Entry {
        const TTreeNode* node;
        TPathParts relative;
    };
    std::vector<Entry> stack{{dragged, {}}};
    while (!stack.empty()) {
        const Entry entry = std::move(stack.back());
        stack.pop_back();
        std::string path = Joined(newPath, entry.relative).Text;
        moved.MinLength = std::min(moved.MinLength, path.size());
        moved.MaxLength = std::max(moved.MaxLength, path.size());
        if (!moved.ByPath.contains(path))
            moved.ByPath.emplace(std::move(path),
                                 TMovedSources::TSource{FindNode(Joined(oldPath, entry.relative).Text, false)});
        for (const TTreeNode* child = entry.node->GetFirstChild(); child; child = child->GetNextSibling())
            stack.push_back({child, IsMarker(child) ? entry.relative : Joined(entry.relative, {child->Text(), 1})});
    }
    Rebuild(&moved);
}

bool TDesignerState::CanMove(const TTreeNode* node, TMove move)
{
    if (!node || !node->Parent())
        return false;
    switch (move) {
    case TMove::Up:
    case TMove::In:
        return node->GetPrevSibling() != nullptr;
    case TMove::Down:
        return node->GetNextSibling() != nullptr;
    case TMove::Out:
        return node->Parent()->Parent() != nullptr;
    }
    return false;
}

bool TDesignerState::Move(TTreeNode* node, TMove move)
{
    if (!CanMove(node, move))
        return false;
    const std::string oldPath = ItemPath(node);
    const std::size_t oldSegments = SegmentCount(node);
    // Right after a node: before its next sibling, or as the last of its siblings.
    const auto after = [node](TTreeNode* previous) {
        if (TTreeNode* next = previous->GetNextSibling())
            node->MoveTo(next, naInsert);
        else
            node->MoveTo(previous, naAdd);
    };
    switch (move) {
    case TMove::Up:
        node->MoveTo(node->GetPrevSibling(), naInsert);
        break;
    case TMove::Down:
        after(node->GetNextSibling());
        break;
    case TMove::Out:
        after(node->Parent());
        break;
    case TMove::In:
        node->MoveTo(node->GetPrevSibling(), naAddChild);
        break;
    }
    RebuildMoved(node, oldPath, oldSegments);
    return true;
}

TDesignerState::TAdded TDesignerState::AddAfter(TTreeNode* node, const std::string& caption)
{
    if (!FOutline || !node || !node->Parent())
        return {};
    TTreeNodes& nodes = FOutline->Items();
    TTreeNode* next = node->GetNextSibling();
    TTreeNode* added = next ? nodes.Insert(next, caption) : nodes.Add(node, caption);
    FCurrentPath = ItemPath(added);
    FCurrentItem = FindNode(FCurrentPath, false);
    if (FCurrentItem)
        return {added, false};
    // The sibling's item, looked up before the new one is made (the lookup may make items).
    TMenuItem* before = FindNode(ItemPath(node), false);
    FCurrentItem = FindNode(FCurrentPath, true);
    if (!FCurrentItem)
        return {added, false};
    FCurrentItem->SetOnClick(FNewItemClick);
    TMenuItem* parent = FCurrentItem->Parent();
    if (before && parent && before->Parent() == parent && FCurrentItem->MenuIndex() != before->MenuIndex() + 1) {
        // Appended at the end, it took the last child's group index (rule 1); in its place it
        // takes that of the item before it.
        parent->Remove(FCurrentItem);
        FCurrentItem->SetGroupIndex(0);
        parent->Insert(parent->IndexOf(before) + 1, FCurrentItem);
    }
    return {added, true};
}

void TDesignerState::CopyBranch(const TTreeNode* node, TMenuItem* into)
{
    if (!node || !into)
        return;
    struct Entry {
        const TTreeNode* node;
        TMenuItem* into;
    };
    std::vector<Entry> stack{{node, into}};
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        auto item = std::make_unique<TMenuItem>(nullptr);
        item->SetCaption(entry.node->Text());
        const TMenuItem* source = FindNode(ItemPath(entry.node), false);
        if (!source)
            source = FTemplateItem;
        if (source)
            CopyRebuildProperties(*source, *item);
        entry.into->Add(item.get());
        TMenuItem* made = item.release();
        // Children go on the stack last first, so that they are made in order.
        for (const TTreeNode* child = entry.node->GetLastChild(); child; child = child->GetPrevSibling())
            stack.push_back({child, made});
    }
}

std::string TDesignerState::UniqueCaption(const TTreeNode* parent, const std::string& caption) const
{
    if (!FOutline)
        return caption;
    return TTakenCaptions(*FOutline, parent).Take(caption);
}

TTreeNode* TDesignerState::PasteAfter(TTreeNode* selected, const TMenuItem& source)
{
    if (!FOutline || !selected || !source.HasChildren())
        return nullptr;
    TTreeNodes& nodes = FOutline->Items();
    TTreeNode* parent = selected->Parent() ? selected->Parent() : selected;
    TTreeNode* previous = selected->Parent() ? selected : nullptr; // nullptr: as the first child
    std::unordered_set<const TTreeNode*> pasted;
    std::vector<std::pair<TTreeNode*, const TMenuItem*>> made; // each pasted node and its source
    TTreeNode* last = nullptr;
    TTakenCaptions taken(*FOutline, parent);
    for (const TMenuItem* top : source.Children()) {
        const std::string caption = taken.Take(top->Caption());
        TTreeNode* node = nullptr;
        if (!previous)
            node = nodes.AddChildFirst(parent, caption);
        else if (TTreeNode* next = previous->GetNextSibling())
            node = nodes.Insert(next, caption);
        else
            node = nodes.Add(previous, caption);
        previous = node;
        last = node;
        // The subtree below it, in order.
        std::vector<std::pair<TTreeNode*, const TMenuItem*>> stack{{node, top}};
        while (!stack.empty()) {
            const auto [at, item] = stack.back();
            stack.pop_back();
            pasted.insert(at);
            made.emplace_back(at, item);
            for (const TMenuItem* child : item->Children())
                stack.emplace_back(nodes.AddChild(at, child->Caption()), child);
        }
    }
    parent->Expand();
    // The rebuild takes each pasted node's properties from its source item; where two pasted
    // nodes share a path, the first in the walk decides, as for any path.
    TMovedSources sources;
    sources.Pasted = &pasted;
    sources.Prefix = ItemPath(parent);
    if (!sources.Prefix.empty())
        sources.Prefix += PathSeparator;
    for (const auto& [node, item] : made) {
        std::string path = ItemPath(node);
        sources.MinLength = std::min(sources.MinLength, path.size());
        sources.MaxLength = std::max(sources.MaxLength, path.size());
        sources.ByPath.emplace(std::move(path), TMovedSources::TSource{item});
    }
    Rebuild(&sources);
    return last;
}
