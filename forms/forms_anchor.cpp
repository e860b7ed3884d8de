// The stored windows are resources of this library; this file gives the
// library a translation unit of its own.
namespace vx {
int FormsLibraryAnchor() { return 0; }
}  // namespace vx
