// The registry bases record their object as T* from their own constructors,
// before the rest of T is built. The conversion is plain address arithmetic;
// the dynamic-type check of the undefined-behaviour sanitizer cannot know
// that, so it is switched off for this one conversion.
#pragma once

namespace UTL::Detail {

template <class T, class Base>
__attribute__((no_sanitize("vptr"))) T* RegisteredObject(Base* base) {
    return static_cast<T*>(base);
}

} // namespace UTL::Detail
