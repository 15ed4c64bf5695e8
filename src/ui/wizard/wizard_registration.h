// Registers the wizard's classes with the class registry, under the names
// the session object factory asks for: the page frame's and the mapping
// pages' classes, the page windows, and the packages and controllers of the
// source and target pages.
#pragma once

namespace quarlen {

void RegisterWizardClasses();

}  // namespace quarlen
