/*
 * Lists the entry's fields for reflection, the fetched ones included.
 */
#include "promo/Links.h"

RT_RECORD(Links) {
  t.field("name", &Links::name);
  t.field("TextUrl", &Links::TextUrl);
  t.field("ImageUrl", &Links::ImageUrl);
  t.field("Link", &Links::Link);
  t.field("CpTexture", &Links::CpTexture);
}
