// Registers the controllers of the mapping pages (the field map grid and the
// item map) with the class registry, under the role names of the session
// object factory's tables.
#pragma once

namespace quarlen {

void RegisterMapPageClasses();

}  // namespace quarlen
