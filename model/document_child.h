#pragma once
// Marks the persistent objects that belong to one song.
#include "model/object.h"

namespace Application {

class DocumentChild : public Object
{
public:
    using Object::Object;
};

} // namespace Application
