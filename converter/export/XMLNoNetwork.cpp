// The XML library without its network access.
//
// The converter links the XML library's archive rather than its shared
// library: the shared library binds every symbol of itself and of the ~40
// libraries it brings (the URL client and its TLS, LDAP, Kerberos, SSH and
// compression libraries) when the process starts, which was most of the
// time of a one-document conversion. The archive's net accessor still
// calls the URL client; it is given these stand-ins instead, and the
// converter removes the library's net accessor right after starting it
// (StartLibrary), so no XML input can make the process fetch a URL: a
// document or entity named by a network URL is refused by the library as
// an unsupported protocol.
//
// Only initialisation and clean-up are reached (from the net accessor's
// construction and destruction); every other call fails as the URL client
// fails when it cannot start.
#include <cstddef>

extern "C" {

int curl_global_init(long) { return 0; }
void curl_global_cleanup() {}

void* curl_easy_init() { return nullptr; }
void curl_easy_cleanup(void*) {}
int curl_easy_setopt(void*, int, ...) { return 2; }   // failed to initialise
int curl_easy_getinfo(void*, int, ...) { return 2; }

void* curl_multi_init() { return nullptr; }
int curl_multi_cleanup(void*) { return 0; }
int curl_multi_add_handle(void*, void*) { return 1; }  // bad handle
int curl_multi_remove_handle(void*, void*) { return 1; }
int curl_multi_perform(void*, int* running) {
  if (running) *running = 0;
  return 1;
}
int curl_multi_fdset(void*, void*, void*, void*, int* maxFd) {
  if (maxFd) *maxFd = -1;
  return 1;
}
int curl_multi_timeout(void*, long* timeout) {
  if (timeout) *timeout = -1;
  return 1;
}
void* curl_multi_info_read(void*, int* left) {
  if (left) *left = 0;
  return nullptr;
}

void* curl_slist_append(void*, const char*) { return nullptr; }
void curl_slist_free_all(void*) {}

}  // extern "C"
