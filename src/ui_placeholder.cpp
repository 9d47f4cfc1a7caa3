// Placeholder until the first widget library exists.
namespace brev_ui_placeholder { int unused = 0; }
