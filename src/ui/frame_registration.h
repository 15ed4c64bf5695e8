// Registers the page frame's packages and controllers (rows select, misc,
// run page, mapping packages, the controllers of absent parts) with the
// class registry, under the role names of the session object factory.
#pragma once

namespace quarlen {

void RegisterFrameClasses();

}  // namespace quarlen
