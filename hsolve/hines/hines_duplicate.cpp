// Duplication of a solver for an identical cell: the duplicate takes over
// the cell's compartments and children and shares its source's numbering,
// elimination and tables, with its own potentials and state.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compartments/segment/segment_struct.h"
#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "kernel/copy.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

// The compiled part of a duplicate: its own potentials, children, state
// and kept values; everything else is the source's.
bool DuplicateCompiled(Hsolve* h, Hsolve* d, Element** compts) {
  for (int c = 0; c < d->ncompts; ++c) HsolveBlock(compts[c]);
  d->ininfo = nullptr;
  d->outinfo = nullptr;
  d->no_elminfo = h->no_elminfo;
  d->storemode = h->storemode;
  d->calcmode = h->calcmode;
  h2_init(d);
  // The child tables of the source.
  d->nchildren = 0;
  // The child tables are shared by pointer, not copied: a change made through one solver shows in
  // the other, and the tables must outlive both.
  d->childtypes = h->childtypes;
  d->childdata = h->childdata;
  d->childmsg = h->childmsg;
  d->childlink = h->childlink;
  d->childcode = h->childcode;
  d->childpos = h->childpos;
  d->childstart = h->childstart;
  d->childnames = h->childnames;
  d->nelm_names = h->nelm_names;
  d->elm_names = h->elm_names;
  d->compgiv = h->compgiv;
  d->childgiv = h->childgiv;
  d->ngivals = h->ngivals;
  d->givals = h->givals;
  d->ovals = h->ovals;
  d->fconc = h->fconc;
  d->nconcs = h->nconcs;
  // With no children do_hget_children is skipped and counts as success, which is why the test
  // below asks for d->children only if the source has some.
  const bool ok = h->nchildren == 0 || do_hget_children(d) == 0;
  if (h->nchildren == 0 && h->chanmode > 3 && h->givals) {
    d->givals = static_cast<double*>(std::calloc(static_cast<size_t>(h->ngivals), sizeof(double)));
    // ovals points into the givals block, so it gets the same offset in the new block: 12 doubles
    // past the start in the source means 12 past the start here.
    d->ovals = d->givals + (h->ovals - h->givals);
  }
  if (!ok || (h->nchildren > 0 && !d->children)) {
    // Equal pointers mean the duplicate never got a block of its own, so it lets go of the
    // source's before Failed runs.
    if (d->givals == h->givals) d->givals = nullptr;
    d->ovals = nullptr;
    Release(d->vm);
    Release(d->results);
    Failed(d);
    return false;
  }
  d->nchildren = h->nchildren;
  // Children count from 1. With several CH_SPIKEGEN children the last one stays in spikegen.
  for (int k = 1; k <= d->nchildren; ++k)
    if (d->childtypes[k] == CH_SPIKEGEN) d->spikegen = d->children[k];
  // The stream and the merged tables.
  d->compchips = h->compchips;
  d->compops = h->compops;
  d->childops = h->childops;
  d->childchips = h->childchips;
  d->ntab = h->ntab;
  d->ncols = h->ncols;
  d->tables = h->tables;
  d->tabcols = h->tabcols;
  d->tabinteg = h->tabinteg;
  d->invdx = h->invdx;
  d->xmin = h->xmin;
  d->xvals = h->xvals;
  d->xdivs = h->xdivs;
  d->tablist = h->tablist;
  d->invdy = h->invdy;
  d->ymin = h->ymin;
  d->yvals = h->yvals;
  d->ydivs = h->ydivs;
  d->sntab = h->sntab;
  d->stablist = h->stablist;
  d->nchips = h->nchips;
  d->nops = h->nops;
  // Values and op words are copied, so the duplicate can change its own. The shared childops and
  // childchips hold positions, not pointers, and therefore fit the copy too. A count of 0 still
  // allocates one element, and memcpy then copies nothing.
  d->chip = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(h->nchips > 0 ? h->nchips : 1)));
  d->ops = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(h->nops > 0 ? h->nops : 1)));
  std::memcpy(d->chip, h->chip, sizeof(double) * static_cast<size_t>(h->nchips));
  std::memcpy(d->ops, h->ops, sizeof(int) * static_cast<size_t>(h->nops));
  if (d->storemode && !d->no_elminfo && d->nelm_names > 0)
    d->itotal = static_cast<double*>(std::calloc(static_cast<size_t>(d->nelm_names), sizeof(double)));
  // The concentrations: their own values, the source's diffusion systems.
  if (d->nconcs > 0) {
    d->fdiffs = h->fdiffs;
    d->dchild = h->dchild;
    d->dconc = h->dconc;
    d->nshells = h->nshells;
    d->nshrows = h->nshrows;
    d->nshelms = h->nshelms;
    d->nshfix = h->nshfix;
    d->fcoval = h->fcoval;
    d->fbufval = h->fbufval;
    d->covals0 = h->covals0;
    // covals is scratch space that the solve refills before reading, so sharing it works as long
    // as the two solvers do not solve at the same time.
    d->covals = h->covals;
    d->bufvals = h->bufvals;
    // Both maxima must be set before h_init_conc_solve, which sizes cores from them: with 10
    // concentrations, 4 shells and 3 columns it takes 12 doubles, not 10.
    d->maxshells = h->maxshells;
    d->maxshcols = h->maxshcols;
    if (h_init_conc_chip(d) != 0 || h_init_conc_solve(d) != 0) {
      Failed(d);
      return false;
    }
    // h_init_conc_solve returns early for readflag 2 without setting ndiffs. Without this line
    // do_h_conc_solve would loop over no systems and leave the shells unsolved.
    d->ndiffs = h->ndiffs;
  }
  h_watch(d);
  return true;
}

bool DoDuplicate(Hsolve* h, Action* action) {
  if (action->argc < 2 || !action->argv || !action->argv[0] || !action->argv[1]) {
    std::printf("Usage: call solve DUPLICATE duplic_name duplic_path\n");
    return false;
  }
  if (!h->path || h->ncompts == 0) {
    ReportError(" original must be SETUP first: DUPLICATE %s failed.\n", Pathname(h));
    return false;
  }
  const std::string name = action->argv[0], path = action->argv[1];
  Element* e = GetElement(name.c_str());
  if (!e) {
    Element* saved = WorkingElement();
    // The copy and the second lookup both run with the source's parent as working element. The
    // caller's is put back before the result is tested, so a failed copy restores it too.
    SetWorkingElement(h->parent);
    std::string words[] = {"c_do_copy", h->name ? h->name : "", name};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
    do_copy(3, argv);
    e = GetElement(name.c_str());
    SetWorkingElement(saved);
    if (!e) {
      ReportError(" copy of %s failed: DUPLICATE failed.\n", Pathname(h));
      return false;
    }
  }
  // The solver fields are written only into a solver that holds nothing yet.
  if (e == h || std::strcmp(BaseName(e), "hsolve") != 0) {
    ReportError(" %s is not another hsolve element: DUPLICATE failed.\n", Pathname(e));
    return false;
  }
  // The cast is valid only because the base name was compared above.
  Hsolve* d = static_cast<Hsolve*>(e);
  if (d->ncompts != 0) {
    ReportError(" %s is already set up: DUPLICATE failed.\n", Pathname(d));
    return false;
  }
  d->readflag = 2;
  d->path = CopyString(path.c_str());
  d->origsolve = h;
  int count = 0;
  Element** compts = ExpandPath(d, path.c_str(), &count);
  if (count != h->ncompts) {
    std::free(compts);
    return false;
  }
  // The same tree, compartment for compartment in path order, and of the
  // same compartment type.
  const CompartmentIndex index(compts, count, CompartmentIndex::kLastCounts);
  const char* type = BaseName(h->compts[0]);
  std::vector<MsgSurvey> surveys(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) {
    // Parents are compared by index in path order: if compartment 3 of the source has parent 1,
    // compartment 3 here must too. The same tree listed in another order is refused.
    surveys[c] = Survey(static_cast<compartment_type*>(compts[c]), h->symflag != 0, index);
    if (std::strcmp(BaseName(compts[c]), type) != 0 || surveys[c].parent != h->parents[c] ||
        surveys[c].several_parents) {
      std::free(compts);
      return false;
    }
  }
  // ncompts is set only after the whole tree has matched; until then the target still counts as
  // not set up. From here on the solver holds the compts array.
  d->ncompts = count;
  d->compts = compts;
  d->chanmode = h->chanmode;
  d->computeIm = h->computeIm;
  d->symflag = h->symflag;
  d->dt = h->dt;
  // These tables go by compartment index, and the indices were just shown to agree, so the
  // source's serve unchanged.
  d->parents = h->parents;
  d->nkids = h->nkids;
  d->kids = h->kids;
  d->hnum = h->hnum;
  d->elmnum = h->elmnum;
  d->nfuncs = h->nfuncs;
  d->nravals = h->nravals;
  d->ravptr = h->ravptr;
  d->ravals = nullptr;
  d->funcs = nullptr;
  if (!ElementMode(h)) return DuplicateCompiled(h, d, compts);
  // The potentials are the duplicate's own: its steps keep them there.
  d->vm = Zeroed<double>(count);
  // count equals the source's ncompts, which was checked to be nonzero, so there is a last
  // element: 5 compartments give vm + 4.
  d->vmlast = d->vm + (count - 1);
  d->results = h->results;
  d->diagonals = h->diagonals;
  d->msgcompts = Zeroed<short>(count);
  for (int c = 0; c < count; ++c) {
    compartment_type* cp = static_cast<compartment_type*>(compts[c]);
    HsolveBlock(cp);
    // With computeIm set and an inject_erest of 2 the entry is 3.
    d->msgcompts[c] = static_cast<short>((d->computeIm ? 1 : 0) + surveys[c].inject_erest);
    if (d->symflag) {
      symcompartment_type* s = static_cast<symcompartment_type*>(cp);
      // A tail of 0 gives 0.5, 1 gives 1.0 and 2 gives 1.5; coeff2 follows head in the same way.
      s->coeff = static_cast<float>((1.0 + surveys[c].tail) * 0.5);
      s->coeff2 = static_cast<float>((1.0 + surveys[c].head) * 0.5);
    }
  }
  int elminfo = d->no_elminfo;
  // no_elminfo is held at 1 for the h_hh_init call and gets its former value back once that has
  // succeeded.
  d->no_elminfo = 1;
  if (h_hh_init(d) != 0) {
    Failed(d);
    return false;
  }
  d->no_elminfo = elminfo;
  return true;
}

}  // namespace

// Returns 0 only for a source with readflag 1. When DoDuplicate refuses, for whatever cause, the
// message is printed and the result is still 1. A source that is itself a duplicate (readflag 2)
// is accepted.
int Duplicate(Hsolve* h, Action* action) {
  if (h->readflag == 1) {
    ErrorMessage("Solver DUPLICATE", "not possible for solver created by readsolve.", h);
    return 0;
  }
  if (!DoDuplicate(h, action)) ErrorMessage("hsolve DUPLICATE", "cell is not identical.", h);
  return 1;
}
