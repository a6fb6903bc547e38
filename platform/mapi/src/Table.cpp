#include "ComObject.h"
#include "Engine.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/Mapi.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::platform::mapi::engine {

namespace {

// Long bodies do not fit a table row; callers read them through a stream.
constexpr std::size_t kLongestTableBody = 255;

std::u16string textOf(const OwnedValue& value) {
    if (const auto* n = std::get_if<std::string>(&value)) {
        return vestrel::fromNarrow(*n, vestrel::kEncodingUtf8);
    }
    if (const auto* w = std::get_if<std::u16string>(&value)) {
        return *w;
    }
    return {};
}

bool isText(const OwnedValue& value) {
    return std::holds_alternative<std::string>(value) ||
           std::holds_alternative<std::u16string>(value);
}

bool contentMatches(const OwnedValue& value, const OwnedValue& wanted, ULONG fuzzy) {
    if (isText(value) && isText(wanted)) {
        std::u16string text = textOf(value);
        std::u16string key = textOf(wanted);
        if ((fuzzy & FL_IGNORECASE) != 0) {
            text = vestrel::toLowerCopy(text);
            key = vestrel::toLowerCopy(key);
        }
        switch (fuzzy & 0xFFFF) {
        case FL_PREFIX:
            return text.starts_with(key);
        case FL_SUBSTRING:
            return text.find(key) != std::u16string::npos;
        default:
            return text == key;
        }
    }
    const auto* bytes = std::get_if<Bytes>(&value);
    const auto* key = std::get_if<Bytes>(&wanted);
    if (bytes == nullptr || key == nullptr) {
        return false;
    }
    switch (fuzzy & 0xFFFF) {
    case FL_PREFIX:
        return bytes->size() >= key->size() && std::equal(key->begin(), key->end(), bytes->begin());
    case FL_SUBSTRING:
        return std::search(bytes->begin(), bytes->end(), key->begin(), key->end()) != bytes->end();
    default:
        return *bytes == *key;
    }
}

bool relationHolds(ULONG relop, int order) {
    switch (relop) {
    case RELOP_LT:
        return order < 0;
    case RELOP_LE:
        return order <= 0;
    case RELOP_GT:
        return order > 0;
    case RELOP_GE:
        return order >= 0;
    case RELOP_EQ:
        return order == 0;
    case RELOP_NE:
        return order != 0;
    default:
        return false;
    }
}

const OwnedValue* valueOf(const PropertyBag& row, ULONG tag) {
    const OwnedProp* prop = row.find(tag);
    if (prop == nullptr || std::holds_alternative<ErrorValue>(prop->value)) {
        return nullptr;
    }
    return &prop->value;
}

std::size_t sizeOf(const OwnedValue& value) {
    if (const auto* n = std::get_if<std::string>(&value)) {
        return n->size();
    }
    if (const auto* w = std::get_if<std::u16string>(&value)) {
        return w->size() * 2;
    }
    if (const auto* b = std::get_if<Bytes>(&value)) {
        return b->size();
    }
    return 4;
}

// Owned copy of a restriction, so the caller's may go away after Restrict.
struct Restriction {
    ULONG type = RES_AND;
    std::vector<Restriction> children;
    ULONG fuzzyOrRelop = 0;
    ULONG tag = 0;
    ULONG tag2 = 0;
    ULONG number = 0;
    std::optional<OwnedProp> value;

    // Whether any part of it reads the property.
    bool reads(ULONG wanted) const {
        return PROP_ID(tag) == PROP_ID(wanted) || PROP_ID(tag2) == PROP_ID(wanted) ||
               std::any_of(children.begin(), children.end(),
                           [&](const Restriction& r) { return r.reads(wanted); });
    }

    // Whether every property it reads is one that known(tag) says is.
    template <typename Known> bool readsOnly(const Known& known) const {
        switch (type) {
        case RES_AND:
        case RES_OR:
        case RES_NOT:
            return std::all_of(children.begin(), children.end(),
                               [&](const Restriction& r) { return r.readsOnly(known); });
        case RES_COMPAREPROPS:
            return known(tag) && known(tag2);
        default:
            return known(tag);
        }
    }

    // lookup(tag) gives the row's value of a tag, or null.
    template <typename Lookup> bool matches(const Lookup& lookup) const {
        switch (type) {
        case RES_AND:
            return std::all_of(children.begin(), children.end(),
                               [&](const Restriction& r) { return r.matches(lookup); });
        case RES_OR:
            return std::any_of(children.begin(), children.end(),
                               [&](const Restriction& r) { return r.matches(lookup); });
        case RES_NOT:
            return !children.front().matches(lookup);
        case RES_CONTENT: {
            const OwnedValue* v = lookup(tag);
            return v != nullptr && contentMatches(*v, value->value, fuzzyOrRelop);
        }
        case RES_PROPERTY: {
            const OwnedValue* v = lookup(tag);
            auto order = v != nullptr ? compareOwnedValues(*v, value->value) : std::nullopt;
            return order && relationHolds(fuzzyOrRelop, *order);
        }
        case RES_COMPAREPROPS: {
            const OwnedValue* a = lookup(tag);
            const OwnedValue* b = lookup(tag2);
            auto order = a && b ? compareOwnedValues(*a, *b) : std::nullopt;
            return order && relationHolds(fuzzyOrRelop, *order);
        }
        case RES_BITMASK: {
            const OwnedValue* v = lookup(tag);
            const auto* l = v != nullptr ? std::get_if<LONG>(v) : nullptr;
            if (l == nullptr) {
                return false;
            }
            bool zero = (static_cast<ULONG>(*l) & number) == 0;
            return fuzzyOrRelop == BMR_EQZ ? zero : !zero;
        }
        case RES_SIZE: {
            const OwnedValue* v = lookup(tag);
            if (v == nullptr) {
                return false;
            }
            auto size = static_cast<long long>(sizeOf(*v));
            return relationHolds(fuzzyOrRelop, size < number ? -1 : (size > number ? 1 : 0));
        }
        case RES_EXIST:
            return lookup(tag) != nullptr;
        default:
            return false;
        }
    }
};

HRESULT copyRestriction(const SRestriction& in, Restriction& out, int depth) {
    if (depth > 64) {
        return MAPI_E_TOO_COMPLEX;
    }
    out.type = in.rt;
    auto copyChildren = [&](ULONG count, const SRestriction* list) -> HRESULT {
        if (count > 0 && list == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        out.children.resize(count);
        for (ULONG i = 0; i < count; ++i) {
            if (HRESULT hr = copyRestriction(list[i], out.children[i], depth + 1); FAILED(hr)) {
                return hr;
            }
        }
        return S_OK;
    };
    switch (in.rt) {
    case RES_AND:
        return copyChildren(in.res.resAnd.cRes, in.res.resAnd.lpRes);
    case RES_OR:
        return copyChildren(in.res.resOr.cRes, in.res.resOr.lpRes);
    case RES_NOT:
        return copyChildren(1, in.res.resNot.lpRes);
    case RES_CONTENT:
        if (in.res.resContent.lpProp == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        out.fuzzyOrRelop = in.res.resContent.ulFuzzyLevel;
        out.tag = in.res.resContent.ulPropTag;
        out.value = ownedFromPropValue(*in.res.resContent.lpProp);
        return S_OK;
    case RES_PROPERTY:
        if (in.res.resProperty.lpProp == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        out.fuzzyOrRelop = in.res.resProperty.relop;
        out.tag = in.res.resProperty.ulPropTag;
        out.value = ownedFromPropValue(*in.res.resProperty.lpProp);
        return S_OK;
    case RES_COMPAREPROPS:
        out.fuzzyOrRelop = in.res.resCompareProps.relop;
        out.tag = in.res.resCompareProps.ulPropTag1;
        out.tag2 = in.res.resCompareProps.ulPropTag2;
        return S_OK;
    case RES_BITMASK:
        out.fuzzyOrRelop = in.res.resBitMask.relBMR;
        out.tag = in.res.resBitMask.ulPropTag;
        out.number = in.res.resBitMask.ulMask;
        return S_OK;
    case RES_SIZE:
        out.fuzzyOrRelop = in.res.resSize.relop;
        out.tag = in.res.resSize.ulPropTag;
        out.number = in.res.resSize.cb;
        return S_OK;
    case RES_EXIST:
        out.tag = in.res.resExist.ulPropTag;
        return S_OK;
    default:
        // Sub-object restrictions would need the recipients and attachments
        // of every row; no caller uses them.
        return MAPI_E_TOO_COMPLEX;
    }
}

class Table : public ComObject<IMAPITable> {
public:
    Table(std::vector<PropertyBag> rows, std::vector<ULONG> columns, Faults faults,
          std::string label, RowCompletion completion)
        : rows_(std::move(rows)), columns_(std::move(columns)), faults_(std::move(faults)),
          label_(std::move(label)), completion_(std::move(completion)),
          complete_(rows_.size(), completion_.complete ? 0 : 1) {
        rebuildView();
    }

    // The view, listing the rows first when the store lists them late;
    // rows listed for counting alone are listed again once their order
    // counts.
    std::vector<std::size_t>& view(bool counting = false) {
        if (completion_.list && (!listed_ || (countOnly_ && !counting))) {
            std::optional<FILETIME> after = createdAfter();
            countOnly_ = counting && !(restriction_ && restriction_->reads(PR_CREATION_TIME));
            // The rows listed before go first, so a large folder's two
            // listings are never held at once.
            std::vector<PropertyBag>().swap(rows_);
            std::vector<std::size_t>().swap(view_);
            rows_ = completion_.list(after ? &*after : nullptr, countOnly_);
            complete_.assign(rows_.size(), completion_.complete ? 0 : 1);
            listed_ = true;
            rebuildView();
        }
        return view_;
    }

    HRESULT GetRowCount(ULONG, ULONG* count) override {
        if (HRESULT hr = checkFault(faults_, "IMAPITable::GetRowCount", label_); FAILED(hr)) {
            return hr;
        }
        if (count == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        const std::optional<std::size_t> alone = countedAlone();
        *count = static_cast<ULONG>(alone ? *alone : view(true).size());
        return S_OK;
    }

    HRESULT SetColumns(const SPropTagArray* columns, ULONG) override {
        if (columns == nullptr || (columns->cValues > 0 && columns->aulPropTag == nullptr)) {
            return MAPI_E_INVALID_PARAMETER;
        }
        CallSite site;
        site.call = "IMAPITable::SetColumns";
        site.object = label_;
        site.columnCount = columns->cValues;
        if (faults_) {
            if (HRESULT hr = faults_->check(site); FAILED(hr)) {
                return hr;
            }
        }
        columns_.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
        return S_OK;
    }

    HRESULT Restrict(const SRestriction* restriction, ULONG) override {
        if (HRESULT hr = checkFault(faults_, "IMAPITable::Restrict", label_); FAILED(hr)) {
            return hr;
        }
        if (restriction == nullptr) {
            restriction_.reset();
        } else {
            Restriction copy;
            if (HRESULT hr = copyRestriction(*restriction, copy, 0); FAILED(hr)) {
                return hr;
            }
            restriction_ = std::move(copy);
        }
        listed_ = false;
        rebuildView();
        return S_OK;
    }

    HRESULT SortTable(const SSortOrderSet* sortCriteria, ULONG) override {
        if (HRESULT hr = checkFault(faults_, "IMAPITable::SortTable", label_); FAILED(hr)) {
            return hr;
        }
        if (sortCriteria == nullptr ||
            (sortCriteria->cSorts > 0 && sortCriteria->aSort == nullptr)) {
            return MAPI_E_INVALID_PARAMETER;
        }
        sort_.assign(sortCriteria->aSort, sortCriteria->aSort + sortCriteria->cSorts);
        rebuildView();
        return S_OK;
    }

    HRESULT QueryRows(LONG rowCount, ULONG flags, SRowSet** rows) override {
        if (HRESULT hr = checkFault(faults_, "IMAPITable::QueryRows", label_); FAILED(hr)) {
            return hr;
        }
        if (rows == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        view();
        std::size_t first = cursor_;
        std::size_t last = cursor_;
        if (rowCount >= 0) {
            last = std::min(view().size(), cursor_ + static_cast<std::size_t>(rowCount));
        } else {
            first = cursor_ - std::min(cursor_, static_cast<std::size_t>(-(long long)rowCount));
        }
        HRESULT hr = buildRows(first, last, rows);
        if (SUCCEEDED(hr) && (flags & TBL_NOADVANCE) == 0) {
            cursor_ = rowCount >= 0 ? last : first;
        }
        return hr;
    }

    HRESULT SeekRow(BOOKMARK origin, LONG rowCount, LONG* rowsSought) override {
        if (HRESULT hr = checkFault(faults_, "IMAPITable::SeekRow", label_); FAILED(hr)) {
            return hr;
        }
        view();
        long long start = 0;
        if (origin == BOOKMARK_CURRENT) {
            start = static_cast<long long>(cursor_);
        } else if (origin == BOOKMARK_END) {
            start = static_cast<long long>(view().size());
        } else if (origin != BOOKMARK_BEGINNING) {
            return MAPI_E_INVALID_BOOKMARK;
        }
        long long target = std::clamp(start + rowCount, 0LL, static_cast<long long>(view().size()));
        if (rowsSought != nullptr) {
            *rowsSought = static_cast<LONG>(target - start);
        }
        cursor_ = static_cast<std::size_t>(target);
        return S_OK;
    }

protected:
    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPITable};
        return kIids;
    }

private:
    // The time of a restriction to rows created after it, alone or as a
    // part of an AND at the top.
    std::optional<FILETIME> createdAfter() const {
        if (!restriction_) {
            return std::nullopt;
        }
        auto after = [](const Restriction& r) -> std::optional<FILETIME> {
            if (r.type == RES_PROPERTY && r.fuzzyOrRelop == RELOP_GT &&
                PROP_ID(r.tag) == PROP_ID(PR_CREATION_TIME) && r.value) {
                if (const auto* time = std::get_if<FILETIME>(&r.value->value)) {
                    return *time;
                }
            }
            return std::nullopt;
        };
        if (restriction_->type == RES_AND) {
            for (const Restriction& part : restriction_->children) {
                if (auto time = after(part)) {
                    return time;
                }
            }
            return std::nullopt;
        }
        return after(*restriction_);
    }

    // The count the store gives without listing, while the rows are not
    // listed yet and the restriction reads only what every row holds alike.
    std::optional<std::size_t> countedAlone() const {
        if (!completion_.count || listed_) {
            return std::nullopt;
        }
        const PropertyBag& alike = completion_.alike;
        const auto lookup = [&](ULONG tag) { return valueOf(alike, tag); };
        if (restriction_ &&
            !restriction_->readsOnly([&](ULONG tag) { return lookup(tag) != nullptr; })) {
            return std::nullopt;
        }
        if (restriction_ && !restriction_->matches(lookup)) {
            return 0;
        }
        return completion_.count();
    }

    // Whether what is read of the rows handed out is what the store can
    // confirm without completing them.
    bool confirmedSuffices() const {
        if (!completion_.confirmMany) {
            return false;
        }
        const auto confirmed = [this](ULONG tag) {
            return std::any_of(completion_.confirmed.begin(), completion_.confirmed.end(),
                               [tag](ULONG held) { return PROP_ID(held) == PROP_ID(tag); });
        };
        return std::all_of(columns_.begin(), columns_.end(), confirmed) &&
               (!restriction_ || restriction_->readsOnly(confirmed));
    }

    // Whether the rows' answer depends on a value the listing presumed:
    // a column reads it, or the restriction could hold for one value a
    // complete row may have and not for another.
    bool presumedRead() const {
        const PropertyBag& alike = completion_.alike;
        const auto presumed = [&](ULONG tag) { return valueOf(alike, tag) != nullptr; };
        if (std::any_of(columns_.begin(), columns_.end(), presumed)) {
            return true;
        }
        if (!restriction_ ||
            std::none_of(completion_.alike.all().begin(), completion_.alike.all().end(),
                         [&](const OwnedProp& prop) { return restriction_->reads(prop.tag); })) {
            return false;
        }
        if (!restriction_->readsOnly(presumed) || completion_.alikeMayBe.empty()) {
            return true;
        }
        const auto holdsFor = [&](const PropertyBag& values) {
            return restriction_->matches([&](ULONG tag) { return valueOf(values, tag); });
        };
        const bool first = holdsFor(completion_.alikeMayBe.front());
        return !std::all_of(completion_.alikeMayBe.begin(), completion_.alikeMayBe.end(),
                            [&](const PropertyBag& values) { return holdsFor(values) == first; });
    }

    bool listed(ULONG tag) const {
        return std::any_of(completion_.listed.begin(), completion_.listed.end(),
                           [tag](ULONG held) { return PROP_ID(held) == PROP_ID(tag); });
    }

    // The row's value, completing the row first when the listing lacks it.
    const OwnedValue* valueIn(std::size_t row, ULONG tag) {
        if (complete_[row] == 0 && !listed(tag)) {
            completion_.complete(rows_[row]);
            complete_[row] = 1;
        }
        return valueOf(rows_[row], tag);
    }

    void rebuildView() {
        view_.clear();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (!restriction_ ||
                restriction_->matches([&](ULONG tag) { return valueIn(i, tag); })) {
                view_.push_back(i);
            }
        }
        if (countOnly_) {
            return; // no order to keep
        }
        std::stable_sort(view_.begin(), view_.end(), [this](std::size_t a, std::size_t b) {
            for (const SSortOrder& key : sort_) {
                const OwnedValue* va = valueIn(a, key.ulPropTag);
                const OwnedValue* vb = valueIn(b, key.ulPropTag);
                int order = 0;
                if (va == nullptr || vb == nullptr) {
                    order = (va != nullptr) - (vb != nullptr);
                } else {
                    order = compareOwnedValues(*va, *vb).value_or(0);
                }
                if (key.ulOrder == TABLE_SORT_DESCEND) {
                    order = -order;
                }
                if (order != 0) {
                    return order < 0;
                }
            }
            return false;
        });
        cursor_ = 0;
    }

    HRESULT buildRows(std::size_t first, std::size_t last, SRowSet** out) {
        std::size_t count = last - first;
        void* buffer = nullptr;
        HRESULT hr =
            MAPIAllocateBuffer(static_cast<ULONG>(sizeof(SRowSet) + count * sizeof(SRow)), &buffer);
        if (FAILED(hr)) {
            return hr;
        }
        auto* set = static_cast<SRowSet*>(buffer);
        set->aRow = reinterpret_cast<SRow*>(set + 1);
        set->cRows = 0;
        // A listed row is completed for this answer only, so the table
        // keeps no more than the listing of rows already handed out.
        std::vector<PropertyBag> completed;
        try {
            completed = completeListed(first, last);
        } catch (const std::bad_alloc&) {
            MAPIFreeBuffer(set);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        std::size_t nextCompleted = 0;
        for (std::size_t i = first; i < last; ++i) {
            const PropertyBag* full = nullptr;
            if (complete_[view_[i]] == 0) {
                full = &completed[nextCompleted++];
                if (restriction_ &&
                    !restriction_->matches([&](ULONG tag) { return valueOf(*full, tag); })) {
                    continue;
                }
            }
            SRow& row = set->aRow[set->cRows];
            void* props = nullptr;
            hr = MAPIAllocateBuffer(
                static_cast<ULONG>(std::max<std::size_t>(1, columns_.size()) * sizeof(SPropValue)),
                &props);
            if (FAILED(hr)) {
                FreeProws(set);
                return hr;
            }
            row.lpProps = static_cast<SPropValue*>(props);
            row.cValues = static_cast<ULONG>(columns_.size());
            ++set->cRows;
            try {
                fillRow(full != nullptr ? *full : rows_[view_[i]], row);
            } catch (const std::bad_alloc&) {
                FreeProws(set);
                return MAPI_E_NOT_ENOUGH_MEMORY;
            }
        }
        *out = set;
        return S_OK;
    }

    // Copies of the rows of the view from first to last that the listing
    // left incomplete, completed, in their order.
    std::vector<PropertyBag> completeListed(std::size_t first, std::size_t last) {
        std::vector<PropertyBag> rows;
        for (std::size_t i = first; i < last; ++i) {
            if (complete_[view_[i]] == 0) {
                rows.push_back(rows_[view_[i]]);
            }
        }
        if (confirmedSuffices()) {
            completion_.confirmMany(rows, presumedRead());
        } else if (completion_.completeMany) {
            completion_.completeMany(rows);
        } else {
            for (PropertyBag& row : rows) {
                completion_.complete(row);
            }
        }
        return rows;
    }

    void fillRow(const PropertyBag& source, SRow& row) const {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            ULONG tag = columns_[c];
            SPropValue& value = row.lpProps[c];
            const OwnedProp* prop = source.find(tag);
            bool longBody = PROP_ID(tag) == PROP_ID(PR_BODY_A) && prop != nullptr &&
                            isText(prop->value) && sizeOf(prop->value) > kLongestTableBody;
            if (longBody) {
                value.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(tag));
                value.Value.err = MAPI_E_NOT_ENOUGH_MEMORY;
                continue;
            }
            fillPropValue(source, tag, value, row.lpProps);
        }
    }

    std::vector<PropertyBag> rows_;
    std::vector<ULONG> columns_;
    Faults faults_;
    std::string label_;
    RowCompletion completion_;
    // Whether the late-listed rows are there for the current restriction,
    // and whether they were listed to be counted alone.
    bool listed_ = false;
    bool countOnly_ = false;
    // Per row: 1 once it holds every property.
    std::vector<char> complete_;
    std::optional<Restriction> restriction_;
    std::vector<SSortOrder> sort_;
    std::vector<std::size_t> view_;
    std::size_t cursor_ = 0;
};

} // namespace

IMAPITable* newTable(std::vector<PropertyBag> rows, std::vector<ULONG> defaultColumns,
                     Faults faults, std::string label, RowCompletion completion) {
    return new Table(std::move(rows), std::move(defaultColumns), std::move(faults),
                     std::move(label), std::move(completion));
}

} // namespace orvane::platform::mapi::engine
