// The anim bank data object as the relocatable object loader constructs it
// (type "AnimationBank"). So far its least form: the constructor and destructor
// registered at library start-up; the bank's own layout comes with the banks.
#pragma once

namespace UqGL4 {
class DynamicLoader;
}

namespace UqGL4Anim {

struct AnimBank {
    static constexpr char kTypeName[] = "AnimationBank";
    static void Constructor(void* object, UqGL4::DynamicLoader* loader, const char* name);
    static void Destructor(void* object);
};

} // namespace UqGL4Anim
