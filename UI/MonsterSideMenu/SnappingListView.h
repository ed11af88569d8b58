#pragma once
// A scrolling list on the toolkit's snapping scroller whose context keeps the selected item:
// the scroller's moves lay the cells out, its selection changes select, and a selection made in
// code scrolls to the item in 0.35 s with an out-cubic ease. The side menu and the monster
// carousel are such lists.
#include <memory>
#include <vector>

#include "Platform/UI/Carousel.h"

namespace gorvane {

template <class TItem, class TContext>
class SnappingListView : public ui::ScrollList<TItem, TContext> {
public:
    static constexpr float SelectDuration = 0.35f;

    // Editor data.
    std::shared_ptr<ui::Scroller> scroller;

    // The list's contents; the scroller's item count follows.
    void UpdateData(std::vector<TItem> items) {
        const int count = static_cast<int>(items.size());
        this->UpdateContents(std::move(items));
        if (scroller)
            scroller->SetTotalCount(count);
    }
    // Selects item `index` and scrolls to it; nothing outside the items or for the item already
    // selected.
    void SelectCell(int index) {
        if (index < 0 || index >= static_cast<int>(this->ItemsSource().size()) ||
            index == this->context->SelectedIndex)
            return;
        UpdateSelection(index);
        if (scroller)
            scroller->ScrollTo(index, SelectDuration, ui::EaseOutCubic);
    }
    // A selection reported by the scroller (or made by SelectCell): the visible cells refresh.
    void UpdateSelection(int index) {
        if (index == this->context->SelectedIndex)
            return;
        this->context->SelectedIndex = index;
        this->Refresh();
    }

protected:
    void Initialize() override {
        if (!scroller)
            return;
        auto weak = std::weak_ptr<SnappingListView>(
            std::static_pointer_cast<SnappingListView>(this->shared_from_this()));
        this->Hold(scroller->onValueChanged.AddListener([weak](float position) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->UpdatePosition(position);
        }));
        this->Hold(scroller->onSelectionChanged.AddListener([weak](int index) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->UpdateSelection(index);
        }));
    }
};

}  // namespace gorvane
