/*
 * Holds the edition switch that edition_table reads, Korean until changed.
 */
#include "flow/common/edition.h"

Edition text_edition = Edition::korean;
