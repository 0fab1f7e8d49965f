#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace orv {

template <class T>
class sptr;

/// Control record shared by every handle of one object or array: the reference count, the
/// object, whether it is an array, the management flags and how to destroy the object.
///
/// It is deliberately untyped (a `void*` and a plain destructor function) so that handles that
/// view one object as different types (a component as `Component*` and as its concrete type)
/// share one record without reinterpreting it. Each handle keeps its own correctly converted
/// pointer; the record's `object` only says whether the object is still alive and is what the
/// installed destructor works on.
///
/// Counts and flags are plain, not atomic: handles sharing a record must not be used from two
/// threads at once.
struct SptrManager {
    /// Bits 0-1 of `flags`: the management level.
    static constexpr uint8_t kLevelMask = 3;
    /// Level 2: destruction runs the destructor and frees the memory (set at creation).
    static constexpr uint8_t kLevelDestroyAndFree = 2;
    /// Level 1: destruction only runs the destructor in place; the memory belongs to a pool.
    static constexpr uint8_t kLevelDestructOnly = 1;
    /// Set at creation and never cleared; the destroy step does nothing without it.
    static constexpr uint8_t kDestroyAllowed = 4;
    /// The management level can no longer change.
    static constexpr uint8_t kLocked = 8;
    /// The destroy step has started; a second one does nothing.
    static constexpr uint8_t kDestroying = 16;
    /// The last release is freeing this record; a release nested inside it (an object whose
    /// destructor copies and drops a handle to itself) must not free it again.
    static constexpr uint8_t kFreeing = 32;

    /// Destroys the record's current object as it was created (or in place, for level 1).
    using Destructor = void (*)(SptrManager& manager);

    int32_t refCount = 0;      ///< number of handles sharing this record
    void* object = nullptr;    ///< the object or first array element; null once destroyed
    uint64_t elementCount = 0; ///< 0 for a single object, N for an array of N elements
    uint8_t flags = kLevelDestroyAndFree | kDestroyAllowed;  ///< see the k* bits above
    Destructor destructor = nullptr;  ///< empty once it has run

    /// 1 or 2, see kLevelDestructOnly and kLevelDestroyAndFree.
    int GetManagementLevel() const { return flags & kLevelMask; }
    /// Whether `Lock` froze the management level.
    bool IsLocked() const { return (flags & kLocked) != 0; }

private:
    template <class>
    friend class sptr;

    SptrManager() = default;
    SptrManager(const SptrManager&) = delete;
    SptrManager& operator=(const SptrManager&) = delete;

    /// A record owning `object` (an array of `count` elements when count is not 0) with one
    /// reference, whose destructor deletes it as the type it was created with.
    template <class E>
    static SptrManager* Create(E* object, uint64_t count) {
        static_assert(sizeof(E) > 0, "orv::sptr needs the complete type to create its destructor");
        auto* manager = new SptrManager();
        manager->object = const_cast<std::remove_cv_t<E>*>(object);
        manager->elementCount = count;
        manager->AddRef();
        manager->destructor = count != 0 ? &DeleteArray<E> : &DeleteObject<E>;
        return manager;
    }

    void AddRef() { ++refCount; }
    /// Drops one reference; the last one destroys the object and frees the record.
    void Release();
    /// The destroy step: runs the installed destructor once, then marks the object gone.
    void DestroyObject();
    /// Level-1 destructors, typed by the handle that installs them.
    template <class E>
    void SetDestructor_DestructObject() {
        destructor = &DestructObjectInPlace<E>;
    }
    template <class E>
    void SetDestructor_DestructArray() {
        destructor = &DestructArrayInPlace<E>;
    }

    // The pointer deleted is always of the type the object was created with, so object classes
    // need no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
    template <class E>
    static void DeleteObject(SptrManager& m) {
        delete static_cast<E*>(m.object);
    }
    template <class E>
    static void DeleteArray(SptrManager& m) {
        delete[] static_cast<E*>(m.object);  // last element first, then the block
    }
#pragma GCC diagnostic pop
    template <class E>
    static void DestructObjectInPlace(SptrManager& m) {
        std::destroy_at(static_cast<E*>(m.object));
    }
    template <class E>
    static void DestructArrayInPlace(SptrManager& m) {
        E* first = static_cast<E*>(m.object);
        for (uint64_t i = 0; i < m.elementCount; ++i) std::destroy_at(first + i);  // first first
    }
};

namespace detail {
/// The fatal path of the handle operations (logs, shows the crash popup, throws).
[[noreturn]] void SptrFatal(const char* text);
/// The error line of a refused management-level change.
void SptrLockedError();
/// What a handle can take ownership of: a typed object. A plain `void*` is refused when the
/// program is built, since nothing would know how to destroy it ("SPTR failed to set destructor.").
template <class U>
concept TypedObject = !std::is_void_v<U>;
}  // namespace detail

/// Owning, reference-counted handle. `T` is the object's pointer type: `sptr<Mesh*>`,
/// `sptr<void*>` for untyped buffers, `sptr<unsigned int*>` for index arrays.
///
/// Unlike `std::shared_ptr`, any handle can destroy the shared object at once (`Destroy`),
/// after which every other handle reads as empty while the record lives on until the last
/// handle goes; the record remembers the created type, so an `sptr<void*>` or a handle to a
/// base class frees the object correctly; and a pooled object can be destroyed in place
/// without freeing its memory (`SetDestructOnly`).
///
/// A handle holds the shared record and its own view of the object, converted to `T` when the
/// handle was made, so handles of a base and a derived type of one object share the record.
/// Main thread only unless no other thread holds a handle of the same record.
template <class T>
class sptr {
    static_assert(std::is_pointer_v<T>, "orv::sptr takes the object's pointer type: write sptr<Mesh*>");

public:
    /// The shared control record.
    using Manager = SptrManager;
    /// The type the handle points to (`Mesh` for `sptr<Mesh*>`).
    using element_type = std::remove_pointer_t<T>;

    /// An empty handle.
    sptr() noexcept = default;
    /// An empty handle.
    sptr(std::nullptr_t) noexcept {}

    /// Takes ownership of `object`: a single object when `elementCount` is 0, else an array made
    /// with `new U[elementCount]` (a byte buffer passes its size in bytes). A null object gives
    /// an empty handle. The object is later deleted as `U`, whatever `T` is (see TypedObject).
    template <detail::TypedObject U>
        requires std::is_convertible_v<U*, T>
    explicit sptr(U* object, unsigned long long elementCount = 0) {
        if (object == nullptr) return;
        manager = Manager::Create(object, elementCount);
        view = object;
    }

    /// Shares the other handle's record.
    sptr(const sptr& other) noexcept : manager(other.manager), view(other.view) {
        if (manager) manager->AddRef();
    }
    /// Shares the record of a handle whose pointer converts to `T` (derived to base).
    template <class U>
        requires(!std::is_same_v<U, T> && std::is_convertible_v<U, T>)
    sptr(const sptr<U>& other) noexcept : manager(other.manager), view(other.Get()) {
        if (manager) manager->AddRef();
    }
    /// Takes the other handle's record and empties it; no count changes.
    sptr(sptr&& other) noexcept : manager(std::exchange(other.manager, nullptr)), view(std::exchange(other.view, nullptr)) {}
    template <class U>
        requires(!std::is_same_v<U, T> && std::is_convertible_v<U, T>)
    sptr(sptr<U>&& other) noexcept : manager(other.manager), view(other.Get()) {
        other.manager = nullptr;
        other.view = nullptr;
    }

    /// Releases the record; the last handle destroys the object and frees the record.
    ~sptr() {
        // The record is released while this handle still names it, so code in a dying object's
        // destructor that looks the object up through this handle still finds it.
        if (manager) manager->Release();
    }

    /// Shares the other's record; nothing when both share one already.
    sptr& operator=(const sptr& other) noexcept {
        // Copy first: releasing our object may destroy whatever holds `other`.
        if (manager != other.manager) sptr(other).Swap(*this);
        return *this;
    }
    /// Takes the other's record and empties it; nothing on self-assignment.
    sptr& operator=(sptr&& other) noexcept {
        if (this != &other) sptr(std::move(other)).Swap(*this);
        return *this;
    }
    /// Releases the record and empties the handle.
    sptr& operator=(std::nullptr_t) noexcept {
        sptr().Swap(*this);
        return *this;
    }
    /// Takes ownership of `object` as a single object with a new record, releasing the old one;
    /// nothing when the handle already holds exactly that object. A null pointer leaves the
    /// handle with a record and no object (IsNull).
    template <detail::TypedObject U>
        requires std::is_convertible_v<U*, T>
    sptr& operator=(U* object) {
        if (manager != nullptr && Get() == static_cast<T>(object)) return *this;
        sptr fresh;
        fresh.manager = Manager::Create(object, 0);
        fresh.view = object;
        fresh.Swap(*this);
        return *this;
    }

    /// The object, or null for an empty handle or a destroyed object. Never fatal.
    T Get() const noexcept { return manager != nullptr && manager->object != nullptr ? view : nullptr; }
    /// True when the handle is empty or its object was destroyed.
    bool IsNull() const noexcept { return Get() == nullptr; }
    /// True when the handle holds a live object.
    explicit operator bool() const noexcept { return !IsNull(); }

    /// The object; fatal ("Value was nullptr") when there is none.
    T operator->() const {
        T object = Get();
        if (object == nullptr) detail::SptrFatal("Value was nullptr");
        return object;
    }
    /// The object; fatal ("Value was nullptr.") when there is none.
    std::add_lvalue_reference_t<element_type> operator*() const
        requires(!std::is_void_v<element_type>)
    {
        T object = Get();
        if (object == nullptr) detail::SptrFatal("Value was nullptr.");
        return *object;
    }
    /// Element `index` of the owned array, counted in `T`'s elements (a single object has one
    /// element). Fatal with "Value was nullptr" without an object and "Index was out of range."
    /// at or past the element count. Index only through a handle of the array's own type.
    std::add_lvalue_reference_t<element_type> operator[](uint64_t index) const
        requires(!std::is_void_v<element_type>)
    {
        T object = Get();
        if (object == nullptr) detail::SptrFatal("Value was nullptr");
        const uint64_t count = manager->elementCount == 0 ? 1 : manager->elementCount;
        if (index >= count) detail::SptrFatal("Index was out of range.");
        return object[index];
    }

    /// Two handles are equal when they share one record (two empty handles are equal).
    template <class U>
    bool operator==(const sptr<U>& other) const noexcept {
        return manager == other.manager;
    }
    /// True when the handle holds exactly `object` (an empty handle equals only null).
    template <class U>
        requires requires(T a, const U* b) { a == b; }
    bool operator==(const U* object) const noexcept {
        return Get() == object;
    }
    /// True when the handle holds no object.
    bool operator==(std::nullptr_t) const noexcept { return IsNull(); }

    /// Freezes the management level; nothing on an empty handle.
    void Lock() {
        if (manager) manager->flags |= Manager::kLocked;
    }

    /// Management level 1: destruction will only run the destructor in place, the memory
    /// belonging to a pool. Call it on a handle of the object's concrete type, before `Lock`;
    /// on a locked handle it logs "sptr locked.  cannot change management level." and changes
    /// nothing. Nothing on an empty handle.
    void SetDestructOnly()
        requires(!std::is_void_v<element_type>)
    {
        if (manager == nullptr) return;
        if (manager->IsLocked()) {
            detail::SptrLockedError();
            return;
        }
        manager->flags = static_cast<uint8_t>((manager->flags & ~Manager::kLevelMask) | Manager::kLevelDestructOnly);
        // The in-place destructor is typed by this handle, so it works on this handle's view.
        if (manager->object != nullptr) manager->object = const_cast<std::remove_cv_t<element_type>*>(view);
        if (manager->elementCount != 0) {
            manager->template SetDestructor_DestructArray<element_type>();
        } else {
            manager->template SetDestructor_DestructObject<element_type>();
        }
    }

    /// Destroys the object now, even while other handles share it (they then read as empty),
    /// releases this handle's reference and empties it. Nothing on an empty handle.
    void Destroy() {
        if (manager == nullptr) return;
        manager->DestroyObject();
        manager->Release();
        manager = nullptr;
        view = nullptr;
    }

    /// The shared record, or null for an empty handle (diagnostics and tests).
    const Manager* GetManager() const noexcept { return manager; }

    /// Exchanges the records of two handles; no count changes.
    void Swap(sptr& other) noexcept {
        std::swap(manager, other.manager);
        std::swap(view, other.view);
    }

private:
    template <class>
    friend class sptr;
    template <class To, class From>
    friend sptr<To> DynamicCast(const sptr<From>& from);

    // A further handle of `shared` viewing its object as `object`.
    sptr(Manager* shared, T object) noexcept : manager(shared), view(object) { manager->AddRef(); }

    Manager* manager = nullptr;
    T view = nullptr;  // the object as T; meaningful only while manager->object is set
};

/// A handle of type `To` sharing `from`'s record when `from`'s live object is a `To`
/// (`dynamic_cast`), else an empty handle. Finds a component of a given concrete type.
template <class To, class From>
sptr<To> DynamicCast(const sptr<From>& from) {
    To object = dynamic_cast<To>(from.Get());
    if (object == nullptr) return {};
    return sptr<To>(from.manager, object);
}

}  // namespace orv
