// IAttributeable: told when an attribute collection it watches changes.
// One operation and no destructor: owners never delete through it.
#pragma once

namespace Attrib {
class Collection;
}

class IAttributeable {
public:
    virtual void OnAttributeChange(const Attrib::Collection* collection, unsigned long attributeKey) = 0;

protected:
    ~IAttributeable() = default;
};
