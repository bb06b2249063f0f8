// The numerical routines of the curve fits. Arrays are indexed from 1
// (element 0 unused); the allocators return storage addressed by the index
// range they are given. A routine that fails reports through nrerror and
// returns its failure result (0, or the error flag for brent and zbrent).
#pragma once

// The model of a fit: its value at x and its derivatives by the na
// parameters a[1..na].
using FitFunc = void (*)(double x, float a[], float* y, float dyda[], int na);

void nrerror(const char* text);

float* vector(int nl, int nh);
int* ivector(int nl, int nh);
double* dvector(int nl, int nh);
float** matrix(int nrl, int nrh, int ncl, int nch);
double** dmatrix(int nrl, int nrh, int ncl, int nch);
int** imatrix(int nrl, int nrh, int ncl, int nch);
float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int oldch, int newrl, int newcl);
float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch);
void free_vector(float* v, int nl, int nh);
void free_ivector(int* v, int nl, int nh);
void free_dvector(double* v, int nl, int nh);
void free_matrix(float** m, int nrl, int nrh, int ncl, int nch);
void free_dmatrix(double** m, int nrl, int nrh, int ncl, int nch);
void free_imatrix(int** m, int nrl, int nrh, int ncl, int nch);
void free_submatrix(float** b, int nrl, int nrh, int ncl, int nch);
void free_convert_matrix(float** b, int nrl, int nrh, int ncl, int nch);

// 1 on success, 0 for a singular matrix.
int gaussj(float** a, int n, float** b, int m);
void covsrt(float** covar, int ma, int lista[], int mfit);
void mrqcof(float x[], float y[], float sig[], int ndata, float a[], int ma, int lista[], int mfit, float** alpha,
            float beta[], float* chisq, FitFunc funcs);
// One Levenberg-Marquardt step: alamda < 0 sets up, alamda = 0 gives the
// covariance and releases the work storage. 1 on success, 0 on failure.
int mrqmin(float x[], float y[], float sig[], int ndata, float a[], int ma, int lista[], int mfit, float** covar,
           float** alpha, float* chisq, FitFunc funcs, float* alamda);
// mrqmin that keeps the rates (odd list positions from the third on) above 0.
int emrqmin(float x[], float y[], float sig[], int ndata, float a[], int ma, int lista[], int mfit, float** covar,
            float** alpha, float* chisq, FitFunc funcs, float* alamda);
float brent(float (*f)(float), float* xmin, int* error, double ax, double bx, double cx, double tol);
float zbrent(float (*func)(double), int* error, double x1, double x2, double tol);
void spline(float x[], float y[], int n, double yp1, double ypn, float y2[]);
