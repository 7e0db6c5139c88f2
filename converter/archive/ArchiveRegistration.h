// The archive's class registration: the schema's classes entered in the
// database engine's class registry, kept apart from the schema so that the
// records and indexes it registers can include the schema.
#pragma once

// Makes and registers the 31 meta classes of the schema table
// (ArchiveSchema.h), in its order, with their factories, the index classes
// with their key managers, and sets each record class's index links right
// after registering it. The engine's own classes are registered first when
// they are not yet. Called once at start-up, before any database is
// opened; a failure of the engine's registration (a class id taken twice)
// raises -32768.
void RegisterArchiveSchema();
