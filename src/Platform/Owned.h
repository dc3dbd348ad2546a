#pragma once

#include <memory>

namespace Halyard::platform {

/// Ties an object of a system library, which may be null, to the function that releases it.
template <class T, class Release>
std::unique_ptr<T, Release> own(T* object, Release release) {
    return {object, release};
}

}  // namespace Halyard::platform
